// `fast::Key<T>`: the storage behind a thread-local value, placed in the
// platform's native thread-local storage.
//
//   static constinit thread_local nusk::thread::local::fast::Key<Counter> key;
//   vesh::Option<Counter&> c = key.get([] { return Counter{}; });   // None once destroyed
//
// Users do not write this: `VORN_THREAD_LOCAL` (nusk/thread/local.hpp)
// declares the key and its accessor in one line. The value is made on the
// thread's first access and destroyed when the thread exits. A type with a
// destructor registers `destroy_value` with the C library on first access;
// once that destructor has started, the key stays empty for good, so a
// destructor that reaches back to its own key gets nothing instead of
// quietly making a value that would never be destroyed. A type without a
// destructor never registers and can be used at any time, also while the
// thread exits.
//
// Values live in the key itself, except those of a type that cannot move but
// has a destructor: each of those gets a heap block of its own, so that a
// value made by a nested access during initialisation can still be
// destroyed when the outer one replaces it.
//
// The key itself is trivially destructible and constant-initialised: the
// compiler then registers nothing for it and an access is a plain load at a
// fixed offset from the thread pointer.
#pragma once

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "nusk/sys/unix/thread_local_dtor.hpp"
#include "pilv/alloc/global.hpp"
#include "vesh/alloc/layout.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::thread::local::fast {

enum class DtorState : vesh::u8 {
  // No destructor registered yet on this thread.
  Unregistered = 0,
  // The destructor will run at thread exit.
  Registered = 1,
  // The destructor is running or has run; the value is gone for good.
  RunningOrHasRun = 2,
};

// An optional T in raw storage, so that its owner stays trivially
// destructible and decides itself when the value goes.
template <class T>
class LazyKeyInner {
 public:
  constexpr LazyKeyInner() = default;

  T* get() { return some_ ? ptr() : nullptr; }

  // Stores `init()`, replacing (and then destroying) a value that is there.
  template <class F>
  T& initialize(F& init) {
    if constexpr (std::is_move_constructible_v<T>) {
      // Evaluated first: `init` may itself reach this key and fill the slot.
      T value(init());
      if (!some_) {
        new (ptr()) T(std::move(value));
        // A signal handler that `peek`s on this thread sees the flag only
        // after the value it guards is complete.
        std::atomic_signal_fence(std::memory_order_release);
        some_ = true;
        return *ptr();
      }
      [[maybe_unused]] T old(std::move(*ptr()));
      ptr()->~T();
      new (ptr()) T(std::move(value));
      return *ptr();  // `old` goes after the new value is in place
    } else {
      // Cannot move and has no destructor to run (an atomic): it is built in
      // its place, and a value that a nested access made there meanwhile is
      // only overwritten. Types with a destructor take the boxed form below.
      new (ptr()) T(init());
      std::atomic_signal_fence(std::memory_order_release);
      some_ = true;
      return *ptr();
    }
  }

  // Empties the slot, then destroys the value where it lies: code run by its
  // destructor already sees an empty slot.
  void destroy() {
    if (!some_) return;
    some_ = false;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ptr()->~T();
  }

  // The value if there is one, read so that a signal handler on the owning
  // thread never sees one half made or half destroyed.
  T* peek() {
    bool some = some_;
    std::atomic_signal_fence(std::memory_order_acquire);
    return some ? ptr() : nullptr;
  }

 private:
  T* ptr() { return std::launder(reinterpret_cast<T*>(bytes_)); }

  bool some_ = false;
  alignas(T) unsigned char bytes_[sizeof(T)] = {};
};

// A type that cannot move but has a destructor lives in a heap block of its
// own. Its value must be built where it stays, and that cannot be the slot:
// `init` may reach this key (in an argument, or in the constructor itself)
// and leave a value there first, which must then be destroyed, not built
// over. With a block per value, the one made last replaces the earlier one
// and the earlier one is destroyed, as for a movable type.
template <class T>
  requires(!std::is_move_constructible_v<T> && !std::is_trivially_destructible_v<T>)
class LazyKeyInner<T> {
 public:
  constexpr LazyKeyInner() = default;

  T* get() { return value_; }

  template <class F>
  T& initialize(F& init) {
    struct Block {
      void* ptr;
      // Freed here only when `init` unwinds.
      ~Block() {
        if (ptr != nullptr) pilv::alloc::dealloc(static_cast<vesh::u8*>(ptr), layout());
      }
    } block{pilv::alloc::alloc(layout())};
    if (block.ptr == nullptr) pilv::alloc::handle_alloc_error(layout());
    T* fresh = new (block.ptr) T(init());
    block.ptr = nullptr;
    // A signal handler that `peek`s sees the address only after the value
    // behind it is complete.
    std::atomic_signal_fence(std::memory_order_release);
    T* old = std::exchange(value_, fresh);
    release(old);  // after the new value is in place
    return *fresh;
  }

  void destroy() {
    T* value = std::exchange(value_, nullptr);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    release(value);
  }

  T* peek() {
    T* value = value_;
    std::atomic_signal_fence(std::memory_order_acquire);
    return value;
  }

 private:
  static vesh::alloc::Layout layout() { return vesh::alloc::Layout::new_<T>(); }
  static void release(T* value) {
    if (value == nullptr) return;
    value->~T();
    pilv::alloc::dealloc(reinterpret_cast<vesh::u8*>(value), layout());
  }

  T* value_ = nullptr;
};

template <class T>
class Key {
 public:
  constexpr Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  // This thread's value, made with `init()` on first access; None when the
  // value is being or has been destroyed.
  template <class F>
  VORN_INLINE vesh::Option<T&> get(F&& init) {
    if (T* value = inner_.get(); VORN_LIKELY(value != nullptr)) return vesh::Option<T&>(*value);
    return try_initialize(init);
  }

  template <class F>
  VORN_NOINLINE vesh::Option<T&> try_initialize(F& init) {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      switch (dtor_state_) {
        case DtorState::Unregistered:
          sys::unix::thread_local_dtor::register_dtor(this, &destroy_value);
          dtor_state_ = DtorState::Registered;
          break;
        case DtorState::Registered:
          break;
        case DtorState::RunningOrHasRun:
          return vesh::None;
      }
    }
    return vesh::Option<T&>(inner_.initialize(init));
  }

  // The destructor registered for a key: `key` is its address. The state
  // changes before the value's destructor runs, so that destructor cannot
  // bring the value back.
  static void destroy_value(void* key) {
    Key* self = static_cast<Key*>(key);
    self->dtor_state_ = DtorState::RunningOrHasRun;
    self->inner_.destroy();
  }

  // This thread's value if it exists, without making it or registering
  // anything: no allocation and no call into the C library, so a signal
  // handler may use it.
  vesh::Option<T&> peek() {
    if (T* value = inner_.peek()) return vesh::Option<T&>(*value);
    return vesh::None;
  }

  DtorState dtor_state() const { return dtor_state_; }

 private:
  LazyKeyInner<T> inner_;
  DtorState dtor_state_ = DtorState::Unregistered;
};

}  // namespace nusk::thread::local::fast
