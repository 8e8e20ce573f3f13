// `SyncOnceCell<T>`: a value that is set once, by whichever thread gets
// there first, and read by all threads afterwards.
//
//   constinit nusk::lazy::SyncOnceCell<Config> CONFIG;   // a constant-initialised static
//   const Config& c = CONFIG.get_or_init([] { return Config::load(); });
//   CONFIG.get();                     // Some(c), the same address every time
//   CONFIG.set(Config{});             // Err(the value): the cell is full
//
// Racing initialisers are serialised by a `Once`: one runs, the others wait
// and then see its value. An initialiser that panics leaves the cell empty
// and lets a later caller try again; so does a fallible one that fails
// (`get_or_try_init`). The value is built in its final place and never
// moves; `get_or_init_pin` then also runs a second step on it there, for
// values that must be set up at their final address (a pthread object).
//
// A constant-initialised cell (a `constinit` or other static whose
// initialiser is a constant, like CONFIG above) never destroys its value:
// exit handlers, destructors of other statics and threads still running
// after main returns may read it, as they may read the library's own
// process-wide values. Any other cell (a local variable, a member of a heap
// object) destroys its value with itself. A `thread_local` cell counts as
// constant-initialised and would keep a value per thread; per-thread values
// belong in `VORN_THREAD_LOCAL` (nusk/thread/local.hpp).
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "nusk/sync/once.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/result.hpp"

namespace nusk::lazy {

template <class T>
class SyncOnceCell {
 public:
  // Only a constant initialisation is evaluated during compilation, so this
  // tells a static from a cell made at run time.
  constexpr SyncOnceCell() : forever_(std::is_constant_evaluated()), none_(0) {}
  SyncOnceCell(const SyncOnceCell&) = delete;
  SyncOnceCell& operator=(const SyncOnceCell&) = delete;
  // The value's destructor may panic.
  ~SyncOnceCell() noexcept(std::is_nothrow_destructible_v<T>) {
    if (!forever_ && once_.is_completed()) value_.~T();
  }

  // The value, once it is set.
  vesh::Option<const T&> get() const {
    if (once_.is_completed()) return vesh::Option<const T&>(value_);
    return vesh::None;
  }
  // The value for change: no other thread can be reading it meanwhile.
  vesh::Option<T&> get_mut() {
    if (once_.is_completed()) return vesh::Option<T&>(value_);
    return vesh::None;
  }

  // Ok when `value` went in; Err with it when the cell was already full.
  vesh::Result<void, T> set(T value) {
    bool stored = false;
    auto take = [&]() -> T {
      stored = true;
      return std::move(value);
    };
    initialize(take);
    if (stored) return vesh::Ok();
    return vesh::Err(std::move(value));
  }

  // The value, made by `f()` if the cell is empty.
  template <class F>
  const T& get_or_init(F&& f) {
    if (VORN_UNLIKELY(!once_.is_completed())) initialize(f);
    return value_;
  }

  // As `get_or_init`; when this call made the value, `g(value)` runs on it
  // in its final place before any other thread can see it.
  template <class F, class G>
  const T& get_or_init_pin(F&& f, G&& g) {
    if (VORN_UNLIKELY(!once_.is_completed())) {
      once_.call_once_force([&](const sync::OnceState&) {
        new (&value_) T(f());
        g(value_);
      });
    }
    return value_;
  }

  // The value, made by `f()` if the cell is empty. `f` answers a Result; its
  // Err is handed back and leaves the cell empty.
  template <class F>
  auto get_or_try_init(F&& f) -> vesh::Result<const T*, typename decltype(f())::error_type> {
    using E = typename decltype(f())::error_type;
    if (VORN_LIKELY(once_.is_completed())) return vesh::Ok(static_cast<const T*>(&value_));
    vesh::Option<E> error;
    once_.call_once_force([&](const sync::OnceState& state) {
      auto r = f();
      if (r.is_ok()) {
        new (&value_) T(std::move(r).value_unchecked());
      } else {
        error = vesh::Option<E>(std::move(r).error_unchecked());
        state.poison();
      }
    });
    if (error.is_some()) return vesh::Err(std::move(error).unwrap());
    return vesh::Ok(static_cast<const T*>(&value_));
  }

 private:
  template <class U, class F>
  friend class SyncLazy;

  template <class F>
  void initialize(F& f) {
    once_.call_once_force([&](const sync::OnceState&) { new (&value_) T(f()); });
  }

  sync::Once once_;
  // A static: the value is never destroyed.
  bool forever_;
  // Holds a value exactly when `once_` is complete.
  union {
    char none_;
    T value_;
  };
};

}  // namespace nusk::lazy
