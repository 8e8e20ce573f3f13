// Thread-local values: `LocalKey<T>`, the handle of a value that every
// thread has its own copy of, and `AccessError`.
//
// Declare one with `VORN_THREAD_LOCAL(Type, NAME, initial-value)`:
//
//   VORN_THREAD_LOCAL(nusk::Vec<int>, SEEN, nusk::Vec<int>());
//
//   SEEN.with([](nusk::Vec<int>& seen) { seen.push(3); });
//   usize n = SEEN.with([](nusk::Vec<int>& seen) { return seen.len(); });
//
// The initial value is an expression, evaluated on each thread's first
// access to the key; the value is destroyed when the thread exits. The macro
// declares a constant-initialised namespace-scope (or static local) object,
// so it may be prefixed: `static VORN_THREAD_LOCAL(...)` inside a function,
// `inline VORN_THREAD_LOCAL(...)` in a header, or `extern const
// nusk::thread::LocalKey<Type> NAME;` in a header with the macro in one
// source file.
//
// `with` hands the value to a function. The value never leaves its thread,
// and a reference to it must not outlive the call. Once the value's
// destructor has started on a thread (at thread exit), `with` panics with
// "cannot access a Thread Local Storage value during or after destruction:
// AccessError" and `try_with` answers Err(AccessError). Values of types
// without a destructor stay usable to the very end of the thread.
#pragma once

#include <type_traits>
#include <utility>

#include "nusk/thread/local/fast.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/result.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace nusk::thread {

// An access to a thread-local value during or after its destruction.
struct AccessError {
  // "already destroyed", padded.
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  // "AccessError".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  friend constexpr bool operator==(AccessError, AccessError) { return true; }
};

namespace local {
// The panic of `with` on a destroyed value.
[[noreturn]] VORN_EXPORT VORN_COLD void access_failed(vesh::panic::Location loc);
}  // namespace local

template <class T>
class LocalKey {
 public:
  // This thread's value slot, initialised on first use; None once the value
  // is being or has been destroyed.
  using Accessor = vesh::Option<T&> (*)();

  constexpr explicit LocalKey(Accessor inner) : inner_(inner) {}
  LocalKey(const LocalKey&) = delete;
  LocalKey& operator=(const LocalKey&) = delete;

  // `f(value)` with this thread's value; panics once the value is destroyed.
  template <class F>
  decltype(auto) with(F&& f, vesh::panic::Location loc = vesh::panic::Location::caller()) const {
    vesh::Option<T&> slot = inner_();
    if (VORN_UNLIKELY(slot.is_none())) local::access_failed(loc);
    return std::forward<F>(f)(*slot);
  }

  // Ok(f(value)), or Err(AccessError) once the value is destroyed.
  template <class F>
  auto try_with(F&& f) const -> vesh::Result<std::invoke_result_t<F, T&>, AccessError> {
    using R = std::invoke_result_t<F, T&>;
    static_assert(!std::is_reference_v<R>, "return a pointer instead of a reference");
    vesh::Option<T&> slot = inner_();
    if (slot.is_none()) return vesh::Err(AccessError{});
    if constexpr (std::is_void_v<R>) {
      std::forward<F>(f)(*slot);
      return vesh::Ok();
    } else {
      return vesh::Ok(std::forward<F>(f)(*slot));
    }
  }

 private:
  Accessor inner_;
};

}  // namespace nusk::thread

// Declares the thread-local value NAME of type Type with the initial value
// given by the remaining arguments (an expression; commas are allowed).
#define VORN_THREAD_LOCAL(Type, NAME, ...) VORN_THREAD_LOCAL_WITH(, Type, NAME, __VA_ARGS__)

// As VORN_THREAD_LOCAL, with attributes for the native thread-local slot,
// e.g. [[gnu::tls_model("initial-exec")]] for a shared object loaded with the
// program: its slot is then read at a fixed offset from the thread pointer,
// without a call into the dynamic loader.
#define VORN_THREAD_LOCAL_WITH(slot_attributes, Type, NAME, ...)                               \
  constinit const ::nusk::thread::LocalKey<Type> NAME {                                        \
    []() -> ::vesh::Option<Type&> {                                                            \
      slot_attributes static constinit thread_local ::nusk::thread::local::fast::Key<Type> vorn_key; \
      return vorn_key.get([]() -> Type { return __VA_ARGS__; });                               \
    }                                                                                          \
  }
