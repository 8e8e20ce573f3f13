// `PreExecAction`: an owned callable that a command runs in its child after
// the fork and before the exec, returning an I/O result.
//
//   using nusk::sys::unix::process::process_common::PreExecAction;
//   PreExecAction a = PreExecAction::new_([]() -> nusk::io::Result<void> {
//     if (::setsid() == -1) return nusk::Err(nusk::io::Error::last_os_error());
//     return nusk::Ok();
//   });
//   VORN_TRY(a());   // may run again: a command can be spawned many times
//
// It is three words: the callable's address on the heap (none for a
// stateless one), the function that calls it and the one that destroys it.
// Calling it allocates nothing, which matters in a forked child.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "nusk/io/error.hpp"
#include "pilv/boxed.hpp"
#include "vesh/config.hpp"

namespace nusk::sys::unix::process::process_common {

class PreExecAction {
 public:
  template <class F>
    requires std::same_as<std::invoke_result_t<std::decay_t<F>&>, io::Result<void>>
  static PreExecAction new_(F f) {
    using Stored = std::decay_t<F>;
    PreExecAction a;
    a.data_ = pilv::Box<Stored>::into_raw(pilv::Box<Stored>(std::move(f)));
    a.call_ = [](void* data) { return (*static_cast<Stored*>(data))(); };
    a.drop_ = [](void* data) { pilv::Box<Stored> owned = pilv::Box<Stored>::from_raw(static_cast<Stored*>(data)); };
    return a;
  }

  PreExecAction(PreExecAction&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), call_(other.call_), drop_(other.drop_) {}
  PreExecAction& operator=(PreExecAction&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      call_ = other.call_;
      drop_ = other.drop_;
    }
    return *this;
  }
  PreExecAction(const PreExecAction&) = delete;
  PreExecAction& operator=(const PreExecAction&) = delete;
  ~PreExecAction() { release(); }

  io::Result<void> operator()() { return call_(data_); }

 private:
  PreExecAction() = default;

  void release() {
    if (void* p = std::exchange(data_, nullptr)) drop_(p);
  }

  void* data_ = nullptr;
  io::Result<void> (*call_)(void*) = nullptr;
  void (*drop_)(void*) = nullptr;
};

}  // namespace nusk::sys::unix::process::process_common
