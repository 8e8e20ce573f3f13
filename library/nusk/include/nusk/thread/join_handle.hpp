// `JoinHandle<T>`: the owner of a spawned thread, through which its joiner
// receives the closure's result.
//
//   nusk::thread::JoinHandle<int> h = nusk::thread::spawn([] { return 6 * 7; });
//   h.thread().id();                          // the spawned thread's handle
//   nusk::Result<int, nusk::AnyBox> r = std::move(h).join();   // Ok(42), or Err(panic payload)
//
// A handle dropped without `join` detaches the thread: it runs on, and its
// result is dropped with the last reference to it.
#pragma once

#include <type_traits>
#include <utility>

#include "nusk/panicking/panic_count.hpp"
#include "nusk/sys/unix/thread.hpp"
#include "nusk/thread/thread.hpp"
#include "panic_runtime/exception.hpp"
#include "panic_runtime/try_call.hpp"
#include "pilv/boxed/any_box.hpp"
#include "pilv/sync/arc.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"

namespace nusk::thread {

namespace detail {

// Where the spawned thread leaves its closure's result for the joiner.
template <class T>
struct Packet {
  vesh::Option<vesh::Result<T, pilv::AnyBox>> result;
};

// The panic guard: `f()`, or the payload of a panic that unwound out of it,
// with this thread's panic count lowered again. This is the thread-start
// form of catching a panic.
template <class F>
auto catch_panic(F& f) -> vesh::Result<std::invoke_result_t<F&>, pilv::AnyBox> {
  using R = std::invoke_result_t<F&>;
  auto r = panic_runtime::catch_exception(f);
  if (r.is_ok()) {
    if constexpr (std::is_void_v<R>)
      return vesh::Ok();
    else
      return vesh::Ok(std::move(r).value_unchecked());
  }
  vesh::any::RawBox payload = __vorn_panic_cleanup(std::move(r).error_unchecked());
  panicking::panic_count::decrease();
  return vesh::Err(pilv::AnyBox::from_raw(payload));
}

}  // namespace detail

class Builder;

template <class T>
class JoinHandle {
 public:
  JoinHandle(JoinHandle&&) noexcept = default;
  JoinHandle& operator=(JoinHandle&&) = default;

  // The spawned thread's handle.
  const Thread& thread() const { return thread_; }
  // The native handle, for pthread calls of the caller's own.
  pthread_t as_pthread_t() const { return native_.id(); }

  // Waits for the thread to finish: Ok with the closure's result, or Err
  // with the payload of the panic that ended it.
  vesh::Result<T, pilv::AnyBox> join() && {
    std::move(native_).join();
    // The thread has dropped its reference with its closure, so the packet
    // is ours alone.
    return std::move(pilv::Arc<detail::Packet<T>>::get_mut(packet_).unwrap().result).unwrap();
  }

 private:
  friend class Builder;
  JoinHandle(sys::unix::thread::Thread native, Thread thread, pilv::Arc<detail::Packet<T>> packet)
      : native_(std::move(native)), thread_(std::move(thread)), packet_(std::move(packet)) {}

  sys::unix::thread::Thread native_;
  Thread thread_;
  pilv::Arc<detail::Packet<T>> packet_;
};

}  // namespace nusk::thread
