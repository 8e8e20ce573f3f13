// `SyncLazy<T>`: a static value computed on first use, by whichever thread
// uses it first.
//
//   constinit nusk::lazy::SyncLazy<Table> TABLE([] { return Table::build(); });
//   const Table& t = *TABLE;          // built here, once; later uses only read it
//   TABLE->lookup(3);
//
// The initialiser is any callable without state (a function, or a lambda
// without captures) or with state it keeps until used. A panic in the
// initialiser poisons the value: every later use panics with "Lazy instance
// has previously been poisoned".
//
// As for `SyncOnceCell`: a constant-initialised lazy (a `constinit` static)
// never destroys its value or its initialiser, so exit handlers, other
// statics' destructors and threads still running after main returns may
// use it; one made at run time destroys both with itself.
#pragma once

#include <type_traits>
#include <utility>

#include "nusk/lazy/sync_once_cell.hpp"
#include "vesh/config.hpp"
#include "vesh/panicking.hpp"

namespace nusk::lazy {

template <class T, class F = T (*)()>
class SyncLazy {
 public:
  constexpr explicit SyncLazy(F init) : init_(std::move(init)), taken_(false) {}
  SyncLazy(const SyncLazy&) = delete;
  SyncLazy& operator=(const SyncLazy&) = delete;
  ~SyncLazy() {
    // A static's first use may come after its destructor would have run.
    if (!cell_.forever_) init_.~F();
  }

  // The value, computed by the first caller.
  const T& force() const {
    return cell_.get_or_init([this]() -> T {
      // Runs at most once to its end; a second start means the first panicked.
      if (taken_) vesh::panicking::panic("Lazy instance has previously been poisoned");
      taken_ = true;
      return init_();
    });
  }
  const T& operator*() const { return force(); }
  const T* operator->() const { return &force(); }

 private:
  mutable SyncOnceCell<T> cell_;
  // Destroyed by hand, so that a static keeps it.
  union {
    mutable F init_;
  };
  mutable bool taken_;
};

template <class F>
SyncLazy(F) -> SyncLazy<decltype(std::declval<F&>()()), F>;

}  // namespace nusk::lazy
