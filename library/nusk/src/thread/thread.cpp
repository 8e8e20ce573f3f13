// Thread handles, their ids and the operations on the calling thread.

#include "nusk/thread/thread.hpp"

#include "nusk/ffi/c_string.hpp"
#include "nusk/sys/unix/mutex.hpp"
#include "nusk/sys/unix/thread.hpp"
#include "nusk/sys_common/thread_info.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/panicking.hpp"
#include "vesh/result.hpp"

namespace nusk::thread {

namespace {

using vesh::u64;
using vesh::u8;
using vesh::usize;

constinit sys::unix::mutex::Mutex GUARD;
u64 COUNTER = 1;

vesh::Option<pilv::Vec<u8>> c_name(vesh::Option<pilv::String> name) {
  if (name.is_none()) return vesh::None;
  vesh::Result<ffi::CString, ffi::NulError> c = ffi::CString::new_(std::move(name).unwrap().into_bytes());
  if (c.is_err())
    vesh::result::unwrap_failed_with("thread name may not contain interior null bytes", c.error_unchecked(),
                                     vesh::panic::Location::caller());
  return std::move(c).unwrap().into_bytes_with_nul();
}

[[noreturn]] VORN_COLD void local_data_destroyed() {
  vesh::panicking::panic(
      "use of nusk::thread::current() is not possible after the thread's local data has been destroyed");
}

}  // namespace

ThreadId ThreadId::new_() {
  GUARD.lock();
  if (VORN_UNLIKELY(COUNTER == ~u64{0})) {
    GUARD.unlock();
    vesh::panicking::panic("failed to generate unique thread ID: bitspace exhausted");
  }
  u64 id = COUNTER++;
  GUARD.unlock();
  return ThreadId(id);
}

vesh::fmt::Result ThreadId::debug(vesh::fmt::Formatter& f) const { return f.debug_tuple("ThreadId").field(id_).finish(); }

Thread::Thread(vesh::Option<pilv::String> name)
    : inner_(pilv::make_arc<detail::Inner>(c_name(std::move(name)), ThreadId::new_())) {}

vesh::Option<vesh::str> Thread::name() const {
  if (inner_->name.is_none()) return vesh::None;
  const pilv::Vec<u8>& bytes = *inner_->name;
  return vesh::str::from_utf8_unchecked(bytes.as_ptr(), bytes.len() - 1);
}

vesh::Option<const char*> Thread::cname() const {
  if (inner_->name.is_none()) return vesh::None;
  return reinterpret_cast<const char*>(inner_->name->as_ptr());
}

vesh::fmt::Result Thread::debug(vesh::fmt::Formatter& f) const {
  vesh::Option<vesh::str> n = name();
  ThreadId i = id();
  return f.debug_struct("Thread").field("id", i).field("name", n).finish();
}

Thread current() {
  vesh::Option<Thread> t = sys_common::thread_info::current_thread();
  if (VORN_UNLIKELY(t.is_none())) local_data_destroyed();
  return std::move(t).unwrap();
}

void park() { current().parker().park(); }

void park_timeout(vesh::time::Duration dur) { current().parker().park_timeout(dur); }

void park_timeout_ms(vesh::u32 ms) {
  park_timeout(vesh::time::Duration(ms / 1000, (ms % 1000) * 1'000'000));
}

void sleep(vesh::time::Duration dur) { sys::unix::thread::Thread::sleep(dur); }

void sleep_ms(vesh::u32 ms) { sleep(vesh::time::Duration(ms / 1000, (ms % 1000) * 1'000'000)); }

void yield_now() { sys::unix::thread::Thread::yield_now(); }

}  // namespace nusk::thread
