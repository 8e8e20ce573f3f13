// Starting threads: `spawn(f)` and the `Builder` that names a thread and
// sets its stack size first.
//
//   auto h = nusk::thread::spawn([] { return compute(); });
//   auto r = std::move(h).join();                          // Ok(result) or Err(payload)
//
//   auto w = nusk::thread::Builder()
//                .name(nusk::String::from("worker"))
//                .stack_size(64 * 1024)
//                .spawn([&queue] { drain(queue); });     // Err(io::Error) if no thread
//
// `spawn` consumes the builder: call it on a temporary or a moved builder
// (`std::move(b).spawn(f)`), so its name cannot silently go to the first
// thread only. The closure is moved to the new thread and called there once; its result
// waits for `join`. Without a stack size the thread gets `min_stack()`
// (2 MiB unless VORN_MIN_STACK says otherwise). A named thread has its name
// in `current().name()`, in panic reports and, cut to 15 bytes, in the
// system's view of the thread. The closure runs under a panic guard: a panic
// that unwinds out of it ends the thread and becomes the Err of `join`.
#pragma once

#include <type_traits>
#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/sys/unix/thread.hpp"
#include "nusk/sys/unix/thread/guard.hpp"
#include "nusk/sys_common/backtrace/short_backtrace.hpp"
#include "nusk/sys_common/thread.hpp"
#include "nusk/sys_common/thread_info.hpp"
#include "nusk/thread/join_handle.hpp"
#include "nusk/thread/thread.hpp"
#include "pilv/boxed/fn_once.hpp"
#include "pilv/string.hpp"
#include "pilv/sync/arc.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace nusk::thread {

class Builder {
 public:
  Builder() = default;
  static Builder new_() { return Builder(); }

  // The thread's name; it must not contain a NUL byte.
  Builder& name(pilv::String name) & {
    name_ = vesh::Option<pilv::String>(std::move(name));
    return *this;
  }
  Builder&& name(pilv::String name) && { return std::move(this->name(std::move(name))); }
  // The thread's stack size in bytes, raised to the C library's minimum.
  Builder& stack_size(vesh::usize size) & {
    stack_size_ = size;
    return *this;
  }
  Builder&& stack_size(vesh::usize size) && { return std::move(this->stack_size(size)); }

  // Starts a thread running `f()`, using up the builder's settings. Err
  // holds the system's error when no thread could be made; `f` is then
  // destroyed without running.
  template <class F>
    requires std::is_invocable_v<std::decay_t<F>&>
  auto spawn(F&& f) && -> io::Result<JoinHandle<std::invoke_result_t<std::decay_t<F>&>>>;
  // A builder that stays behind would have lost its name to this thread.
  template <class F>
  void spawn(F&&) & {
    static_assert(!std::is_same_v<F, F>, "spawn consumes the builder: write std::move(builder).spawn(f)");
  }

  // "Builder { name: Some(\"worker\"), stack_size: None }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  vesh::Option<pilv::String> name_;
  vesh::Option<vesh::usize> stack_size_;
};

template <class F>
  requires std::is_invocable_v<std::decay_t<F>&>
auto Builder::spawn(F&& f) && -> io::Result<JoinHandle<std::invoke_result_t<std::decay_t<F>&>>> {
  using T = std::invoke_result_t<std::decay_t<F>&>;
  static_assert(!std::is_reference_v<T>, "a thread's result outlives the thread: return a value");

  vesh::usize stack = stack_size_.is_some() ? *stack_size_ : sys_common::thread::min_stack();
  Thread my_thread(std::move(name_));
  auto my_packet = pilv::make_arc<detail::Packet<T>>();

  auto main = [their_thread = my_thread.clone(), their_packet = my_packet.clone(),
               f = std::decay_t<F>(std::forward<F>(f))]() mutable {
    if (vesh::Option<const char*> name = their_thread.cname()) sys::unix::thread::Thread::set_name(*name);
    sys_common::thread_info::set(sys::unix::thread::guard::current(), std::move(their_thread));
    auto body = [&f]() -> T { return sys_common::backtrace::__vorn_begin_short_backtrace(f); };
    their_packet->result = detail::catch_panic(body);
    // Output capture of the spawning thread is not handed over.
  };

  io::Result<sys::unix::thread::Thread> native =
      sys::unix::thread::Thread::new_(stack, pilv::FnOnceBox::new_(std::move(main)));
  if (native.is_err()) return vesh::Err(std::move(native).unwrap_err());
  return vesh::Ok(JoinHandle<T>(std::move(native).unwrap(), std::move(my_thread), std::move(my_packet)));
}

// Starts an unnamed thread with the default stack running `f()`, as
// `Builder().spawn(f)`; panics with "failed to spawn thread: " and the
// Debug form of the system's error when no thread could be made.
template <class F>
  requires std::is_invocable_v<std::decay_t<F>&>
auto spawn(F&& f, vesh::panic::Location loc = vesh::panic::Location::caller())
    -> JoinHandle<std::invoke_result_t<std::decay_t<F>&>> {
  return Builder().spawn(std::forward<F>(f)).expect("failed to spawn thread", loc);
}

}  // namespace nusk::thread
