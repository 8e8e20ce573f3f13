// `FnOnceBox`: an owned closure without arguments or result, called at most
// once, with its type erased: what a new thread or an at-exit queue holds.
//
//   pilv::FnOnceBox job = pilv::FnOnceBox::new_([v = std::move(values)]() mutable { use(v); });
//   std::move(job).call_once();   // runs it, then destroys and frees it
//
// It is three words: the closure's address in the global allocator's memory
// (the alignment, unallocated, for a closure without state), the function
// that calls it and the function that destroys it. A box dropped without a
// call destroys the closure without running it.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "pilv/boxed.hpp"
#include "vesh/config.hpp"

namespace pilv::boxed {

class FnOnceBox {
 public:
  template <class F>
    requires std::is_invocable_v<F&>
  static FnOnceBox new_(F f) {
    using Stored = std::decay_t<F>;
    FnOnceBox b;
    b.data_ = Box<Stored>::into_raw(Box<Stored>(std::move(f)));
    b.call_ = [](void* data) {
      Box<Stored> owned = Box<Stored>::from_raw(static_cast<Stored*>(data));
      (*owned)();
    };
    b.drop_ = [](void* data) { Box<Stored> owned = Box<Stored>::from_raw(static_cast<Stored*>(data)); };
    return b;
  }

  FnOnceBox(FnOnceBox&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), call_(other.call_), drop_(other.drop_) {}
  FnOnceBox& operator=(FnOnceBox&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      call_ = other.call_;
      drop_ = other.drop_;
    }
    return *this;
  }
  FnOnceBox(const FnOnceBox&) = delete;
  FnOnceBox& operator=(const FnOnceBox&) = delete;
  // Never throws: a panic escaping the closure's destructor ends the process.
  ~FnOnceBox() { release(); }

  // Runs the closure and frees it, also when it panics.
  void call_once() && { call_(std::exchange(data_, nullptr)); }

 private:
  FnOnceBox() : data_(nullptr), call_(nullptr), drop_(nullptr) {}

  void release() {
    if (void* p = std::exchange(data_, nullptr)) drop_(p);
  }

  void* data_;
  void (*call_)(void*);
  void (*drop_)(void*);
};

}  // namespace pilv::boxed

namespace pilv {
using boxed::FnOnceBox;
}  // namespace pilv
