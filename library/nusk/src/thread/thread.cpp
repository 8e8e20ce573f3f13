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

// Guards COUNTER. Being constinit, it can be locked even while other static objects are still
// being constructed.
constinit sys::unix::mutex::Mutex GUARD;
// The next id to hand out; starting at 1 means 0 is never given to a thread.
u64 COUNTER = 1;

// The name in a block of its own length plus a terminating NUL, as the
// handle keeps it; null for no name.
u8* c_name(vesh::Option<pilv::String> name) {
  if (name.is_none()) return nullptr;
  vesh::Result<ffi::CString, ffi::NulError> c = ffi::CString::new_(std::move(name).unwrap().into_bytes());
  // Readers find the end of the name with strlen, so a NUL inside it would cut it short; such a
  // name panics instead.
  if (c.is_err())
    vesh::result::unwrap_failed_with("thread name may not contain interior null bytes", c.error_unchecked(),
                                     vesh::panic::Location::caller());
  // Ownership leaves the CString here; the block has to come back through free_name.
  return reinterpret_cast<u8*>(std::move(c).unwrap().into_raw());
}

// Takes ownership back into a temporary CString, which releases the block at the end of the
// statement.
void free_name(u8* name) {
  if (name != nullptr) (void)ffi::CString::from_raw(reinterpret_cast<char*>(name));
}

[[noreturn]] VORN_COLD void local_data_destroyed() {
  vesh::panicking::panic(
      "use of nusk::thread::current() is not possible after the thread's local data has been destroyed");
}

}  // namespace

ThreadId ThreadId::new_() {
  GUARD.lock();
  // Refusing the last value keeps the counter from wrapping and repeating ids. The lock is
  // released by hand first, because the panic would otherwise leave it held and block later
  // callers.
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

detail::Inner::~Inner() { free_name(name.load(std::memory_order_relaxed)); }

// Names a thread only while its name is null. If a name is already there, the new block is freed
// and the result is false. The release on success pairs with the acquire in name() and cname(), so
// a reader that sees the pointer also sees the bytes.
bool detail::name_unnamed(const Thread& thread, pilv::String name) {
  u8* block = c_name(vesh::Option<pilv::String>(std::move(name)));
  u8* unnamed = nullptr;
  if (thread.inner_->name.compare_exchange_strong(unnamed, block, std::memory_order_release,
                                                  std::memory_order_relaxed))
    return true;
  free_name(block);
  return false;
}

// The result points into the block the handle's shared state owns, so it must not outlive the last
// handle.
vesh::Option<vesh::str> Thread::name() const {
  const u8* bytes = inner_->name.load(std::memory_order_acquire);
  if (bytes == nullptr) return vesh::None;
  return vesh::str::from_utf8_unchecked(bytes, std::strlen(reinterpret_cast<const char*>(bytes)));
}

vesh::Option<const char*> Thread::cname() const {
  const u8* bytes = inner_->name.load(std::memory_order_acquire);
  if (bytes == nullptr) return vesh::None;
  return reinterpret_cast<const char*>(bytes);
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

// The temporary handle lives until the end of the full expression, which keeps the parker alive
// during the wait.
void park() { current().parker().park(); }

void park_timeout(vesh::time::Duration dur) { current().parker().park_timeout(dur); }

void park_timeout_ms(vesh::u32 ms) {
  // 1500 ms becomes 1 s and 500 * 1'000'000 = 500'000'000 ns. The remainder is at most 999, so the
  // nanoseconds stay below one second and fit in 32 bits.
  park_timeout(vesh::time::Duration(ms / 1000, (ms % 1000) * 1'000'000));
}

void sleep(vesh::time::Duration dur) { sys::unix::thread::Thread::sleep(dur); }

void sleep_ms(vesh::u32 ms) { sleep(vesh::time::Duration(ms / 1000, (ms % 1000) * 1'000'000)); }

void yield_now() { sys::unix::thread::Thread::yield_now(); }

}  // namespace nusk::thread
