// A value with one exclusive borrow at a time, tracked at run time. The
// standard streams keep their writers in one: the lock around them is
// reentrant, so only this cell can tell that a write was entered again from
// inside itself (a writer that prints), which would otherwise corrupt the
// buffer.
//
//   auto w = cell.borrow_mut();   // panics "already borrowed: BorrowMutError"
//   w->write_all(bytes);          //   while another borrow is alive
#pragma once

#include <utility>

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/result.hpp"

namespace nusk::io::stdio::detail {

struct BorrowMutError {
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("BorrowMutError"); }
};

template <class T>
class BorrowCell {
 public:
  class [[nodiscard]] Guard {
   public:
    Guard(Guard&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
    Guard(const Guard&) = delete;
    ~Guard() {
      if (cell_ != nullptr) const_cast<BorrowCell*>(cell_)->borrowed_ = false;
    }
    T& operator*() const { return const_cast<T&>(cell_->value_); }
    T* operator->() const { return &**this; }

   private:
    friend class BorrowCell;
    explicit Guard(const BorrowCell* cell) : cell_(cell) {}
    const BorrowCell* cell_;
  };

  constexpr BorrowCell() : value_() {}
  constexpr explicit BorrowCell(T value) : value_(std::move(value)) {}
  // Only while no borrow is alive (a slot being set up).
  constexpr BorrowCell(BorrowCell&& other) : value_(std::move(other.value_)) {}
  BorrowCell(const BorrowCell&) = delete;

  // Through a shared reference: the cell sits behind a reentrant lock,
  // which hands out shared access only.
  Guard borrow_mut(vesh::panic::Location loc = vesh::panic::Location::caller()) const {
    if (VORN_UNLIKELY(borrowed_)) vesh::result::unwrap_failed_with("already borrowed", BorrowMutError{}, loc);
    const_cast<BorrowCell*>(this)->borrowed_ = true;
    return Guard(this);
  }

 private:
  // Changed through shared references (a const_cast in borrow_mut): the
  // cell is never itself a const object.
  T value_;
  bool borrowed_ = false;
};

}  // namespace nusk::io::stdio::detail
