// `Drain<T>`: the elements of a range taken out of a vector, handed out one
// by one.
//
//   pilv::Vec<Str> v = ...;                     // a b c d e
//   for (auto&& s : v.drain(1, 3)) keep(std::move(s));   // b, c
//   // v: a d e
//
// While the Drain lives the vector holds only the elements before the range
// (its length is the range's start), so nothing can see a half-moved
// element. Dropping the Drain drops what it did not hand out, moves the tail
// after the range down behind the kept front (not at all when it is already
// there) and sets the length to front + tail. The Drain's destructor never
// throws: a panic escaping an element's destructor there ends the process.
//
// A destructor cannot report a failed move, so elements whose move may
// throw never leave their tail to it: when a tail would have to move, the
// vector is rebuilt at once without the range and the Drain owns the
// drained elements in a block of its own.
#pragma once

#include <type_traits>
#include <utility>

#include "pilv/raw_vec.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace pilv::vec {

template <class T>
class Drain {
 public:
  Drain(Drain&& other) noexcept
      : vec_(std::exchange(other.vec_, nullptr)),
        cur_(std::exchange(other.cur_, nullptr)),
        end_(std::exchange(other.end_, nullptr)),
        tail_start_(other.tail_start_),
        tail_len_(other.tail_len_),
        owned_(std::move(other.owned_)) {}
  Drain(const Drain&) = delete;
  Drain& operator=(const Drain&) = delete;
  Drain& operator=(Drain&&) = delete;
  ~Drain() {
    T* rest = cur_;
    usize n = static_cast<usize>(end_ - cur_);
    cur_ = end_;
    raw_vec::detail::destroy_range(rest, n);
    if (vec_ == nullptr || tail_len_ == 0) return;
    Vec<T>& v = *vec_;
    usize start = v.len();
    T* base = v.as_mut_ptr();
    if (tail_start_ != start) raw_vec::detail::relocate(base + start, base + tail_start_, tail_len_);
    v.set_len(start + tail_len_);
  }

  // The next element from the front, or None. An element whose move
  // throws stays in the range and is dropped with the Drain.
  vesh::Option<T> next() {
    if (cur_ == end_) return vesh::None;
    vesh::Option<T> out(std::move(*cur_));
    (cur_++)->~T();
    return out;
  }
  // The next element from the back, or None.
  vesh::Option<T> next_back() {
    if (cur_ == end_) return vesh::None;
    vesh::Option<T> out(std::move(end_[-1]));
    (--end_)->~T();
    return out;
  }
  // The number of elements not yet handed out.
  usize len() const { return static_cast<usize>(end_ - cur_); }
  std::pair<usize, vesh::Option<usize>> size_hint() const { return {len(), len()}; }
  // The elements not yet handed out; not of a temporary Drain, whose
  // elements go with it.
  vesh::Slice<const T> as_slice() const& { return vesh::Slice<const T>(cur_, len()); }
  vesh::Slice<const T> as_slice() const&& = delete;

  // "Drain([2, 3])": the elements not yet handed out.
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    return f.debug_tuple("Drain").field(as_slice()).finish();
  }

  // Range-for hands out each element as a modifiable reference, so that a
  // move-only element can be moved on: `for (auto&& x : v.drain(...))`.
  class Cursor {
   public:
    explicit Cursor(Drain* d) : d_(d), item_(d->next()) {}
    T& operator*() { return *item_; }
    Cursor& operator++() {
      item_ = d_->next();
      return *this;
    }
    friend bool operator==(const Cursor& c, vesh::iter::End) { return c.item_.is_none(); }

   private:
    Drain* d_;
    vesh::Option<T> item_;
  };
  Cursor begin() { return Cursor(this); }
  vesh::iter::End end() const { return {}; }

 private:
  friend class Vec<T>;
  Drain(Vec<T>* vec, T* first, T* last, usize tail_start, usize tail_len)
      : vec_(vec), cur_(first), end_(last), tail_start_(tail_start), tail_len_(tail_len) {}
  // Hands out the elements of `taken`, which the vector gave up already;
  // the Drain then owns their block and has no tail to move.
  explicit Drain(Vec<T> taken)
      : vec_(nullptr), cur_(taken.as_mut_ptr()), end_(cur_ + taken.len()), tail_start_(0), tail_len_(0) {
    taken.set_len(0);
    owned_ = std::move(taken);
  }

  Vec<T>* vec_;  // null when the Drain owns its elements
  T* cur_;
  T* end_;
  usize tail_start_;
  usize tail_len_;
  Vec<T> owned_;  // the block of owned elements (their count is end_ - cur_)
};

}  // namespace pilv::vec
