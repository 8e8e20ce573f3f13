// `Vec<T>`: a growable array of T on the heap.
//
//   pilv::Vec<int> v{1, 2, 3};      // capacity 3
//   v.push(4);                      // capacity 6: doubled
//   v.insert(0, 0);                 // 0 1 2 3 4
//   v.remove(1);                    // 1; leaves 0 2 3 4
//   v[7];                           // panics "index out of bounds: the len is 4 but the index is 7"
//   for (int x : v) ...
//   vesh::Slice<const int> s = v;   // a borrowed view
//
// Element operations (an index out of range panics with the index and the
// length: "insertion index (is 4) should be <= len (is 3)"):
//
//   v.swap_remove(0);                          // the last element fills the gap
//   pilv::Vec<int> tail = v.split_off(1);      // elements from 1 on, moved
//   v.truncate(1); v.resize(4, 7);             // 4 7 7 7
//   v.retain([](const int& x) { return x != 0; });
//   v.extend_from_slice(tail);                 // copies; may be v's own elements
//   for (int x : v.drain(1, 3)) ...            // takes elements 1 and 2 out (pilv/vec/drain.hpp)
//   pilv::Vec<u8>::from_elem(0, 4096);         // zeroed memory straight from the allocator
//
// Collecting, handing the block on, and taking it back:
//
//   auto w = pilv::Vec<int>::from_iter(xs.begin(), xs.end());   // or Vec<int>(first, last)
//   auto u = pilv::Vec<char32_t>::from_iter(text.chars());      // a library iterator
//   pilv::Box<int[]> fixed = std::move(w).into_boxed_slice();   // shrunk to the length
//   auto [ptr, len, cap] = std::move(u).into_raw_parts();
//   u = pilv::Vec<char32_t>::from_raw_parts(ptr, len, cap);
//
// Growth follows `pilv::raw_vec::RawVec`: amortised doubling from a minimum
// of 8 one-byte or 4 larger elements for pushes, inserts and extends; exact
// for `reserve_exact`, `with_capacity`, copies and initializer lists.
// `try_reserve` and `try_reserve_exact` return a `TryReserveError` instead of
// panicking or ending the process. Elements may be move-only or have any
// constructors and destructors: they are moved and destroyed one by one, and
// copied byte by byte only when trivially copyable. When an element's
// destructor panics in `truncate`, `clear` or `pop`, the remaining elements
// are still destroyed before the panic goes on. The vector's own destructor
// never throws (every type holding a vector stays nothrow destructible, as
// the standard library requires): a panic escaping an element's destructor
// there ends the process through std::terminate after its report.
//
// Collecting (`from_iter`, the iterator-pair constructor): a source whose
// length is known up front (random-access iterator pairs, ranges with
// `size()`, library iterators with `len()`) reserves once by amortised
// growth, so one element of a larger type already gets capacity 4; any other
// source starts at its lower size bound + 1 after the first element and
// grows by doubling. An empty source allocates nothing.
//
// Vectors compare element by element (`==`, and `<=>` lexicographically)
// and debug-format as lists: "[1, 2, 3]". A vector is a contiguous C++
// range (`std::ranges::sort(v)`, `std::span<const int>(v)`); it hashes as
// its slice for vesh::hash and for `std::unordered_map` (pilv/vec/std_hash.hpp).
//
// Views (`as_slice`, the conversions to `Slice`, `drain`) are not made of a
// temporary vector, which would be gone before the view is used:
//
//   vesh::Slice<const int> s = make_vec();   // does not compile
//   auto v = make_vec();
//   vesh::Slice<const int> t = v;            // fine
//
// An element type whose move constructor may throw is supported: such
// elements are copied (when they can be) or moved into a new block, and the
// old block is let go only once all have arrived, so a throw leaves the
// vector as it was.
#pragma once

#include <compare>
#include <concepts>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "pilv/boxed/boxed_slice.hpp"
#include "pilv/collections/try_reserve_error.hpp"
#include "pilv/raw_vec.hpp"
#include "pilv/slice/merge_sort.hpp"
#include "pilv/vec/iter_concepts.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/hash/hash.hpp"
#include "vesh/mem/relocate.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"
#include "vesh/slice/sort/compare.hpp"
#include "vesh/slice/sort/quicksort.hpp"

namespace pilv::vec {

using vesh::usize;

// "insertion index (is {index}) should be <= len (is {len})".
[[noreturn]] VORN_EXPORT VORN_COLD void insert_index_fail(usize index, usize len, vesh::panic::Location loc);
// "removal index (is {index}) should be < len (is {len})".
[[noreturn]] VORN_EXPORT VORN_COLD void remove_index_fail(usize index, usize len, vesh::panic::Location loc);
// "swap_remove index (is {index}) should be < len (is {len})".
[[noreturn]] VORN_EXPORT VORN_COLD void swap_remove_index_fail(usize index, usize len, vesh::panic::Location loc);
// "`at` split index (is {at}) should be <= len (is {len})".
[[noreturn]] VORN_EXPORT VORN_COLD void split_off_index_fail(usize at, usize len, vesh::panic::Location loc);

template <class T>
class Drain;

// The three words of a vector, for handing its block across an interface.
template <class T>
struct RawParts {
  T* ptr;
  usize length;
  usize capacity;
};

template <class T>
class Vec {
  using Location = vesh::panic::Location;
  using ReserveResult = vesh::Result<void, collections::TryReserveError>;

 public:
  using value_type = T;

  constexpr Vec() noexcept = default;

  // An empty vector with room for exactly `capacity` elements.
  static Vec with_capacity(usize capacity) {
    Vec v;
    v.buf_ = raw_vec::RawVec<T>::with_capacity(capacity);
    return v;
  }

  // Copies of the listed elements, capacity exactly their count. The
  // constructors that fill a vector delegate to the empty one first, so that
  // when an element's copy panics the destructor drops the elements made.
  Vec(std::initializer_list<T> list) : Vec() {
    buf_ = raw_vec::RawVec<T>::with_capacity(list.size());
    append_copies(list.begin(), list.size());
  }

  // The elements of an iterator pair, collected (see the top of the file).
  template <class I, class S>
    requires detail::IterPair<I, S>
  Vec(I first, S last) : Vec() {
    collect_pair(std::move(first), std::move(last));
  }

  // n copies of `value`, capacity exactly n. A zero byte takes zeroed memory
  // from the allocator instead of being written.
  static Vec from_elem(T value, usize n) {
    Vec v;
    if constexpr (sizeof(T) == 1 && std::is_integral_v<T>) {
      v.buf_ = raw_vec::RawVec<T>::allocate_in(n, value == T(0));
      if (value != T(0) && n != 0) std::memset(static_cast<void*>(v.as_mut_ptr()), static_cast<int>(value), n);
      v.len_ = n;
    } else {
      v.buf_ = raw_vec::RawVec<T>::with_capacity(n);
      v.extend_with(n, std::move(value));
    }
    return v;
  }
  // A copy of the elements of `slice`, capacity exactly its length.
  static Vec from(vesh::Slice<const T> slice) {
    Vec v = with_capacity(slice.len());
    v.append_copies(slice.as_ptr(), slice.len());
    return v;
  }
  // Takes over the block of a boxed slice, without copying.
  static Vec from(boxed::Box<T[]> boxed) {
    usize len = boxed.len();
    T* ptr = boxed::Box<T[]>::into_raw(std::move(boxed));
    return from_raw_parts(ptr, len, len);
  }

  // Collects an iterator pair, a C++ range, or a library iterator (one with
  // `Option<T> next()`).
  template <class I, class S>
    requires detail::IterPair<I, S>
  static Vec from_iter(I first, S last) {
    Vec v;
    v.collect_pair(std::move(first), std::move(last));
    return v;
  }
  template <class R>
    requires(detail::NextIterator<std::remove_cvref_t<R>> || detail::Range<std::remove_cvref_t<R>>)
  static Vec from_iter(R&& source) {
    Vec v;
    if constexpr (detail::NextIterator<std::remove_cvref_t<R>>) {
      v.collect_next(source);
    } else if constexpr (detail::SizedRange<std::remove_cvref_t<R>>) {
      v.reserve(static_cast<usize>(source.size()));
      for (auto it = source.begin(), end = source.end(); it != end; ++it) v.push_within_capacity(*it);
    } else {
      v.collect_pair(source.begin(), source.end());
    }
    return v;
  }

  // Takes over a block of `capacity` elements from the global allocator, of
  // which the first `length` are live (as `into_raw_parts` gave them).
  static Vec from_raw_parts(T* ptr, usize length, usize capacity) {
    Vec v;
    v.buf_ = raw_vec::RawVec<T>::from_raw_parts(ptr, capacity);
    v.len_ = length;
    return v;
  }
  // Gives up the block: the caller owns the elements and the memory, as a
  // rule until it hands them back to `from_raw_parts`.
  RawParts<T> into_raw_parts() && {
    RawParts<T> parts{nullptr, len_, buf_.capacity()};
    parts.ptr = buf_.into_raw();
    len_ = 0;
    return parts;
  }
  // The elements in a block of exactly their count: the capacity is shrunk
  // to the length first, then the block is handed over without copying.
  boxed::Box<T[]> into_boxed_slice() && {
    if (buf_.capacity() > len_) buf_.shrink_to_fit(len_, len_);
    return buf_.into_box(std::exchange(len_, 0));
  }

  // A copy with capacity exactly the source's length.
  Vec(const Vec& other) : Vec() {
    buf_ = raw_vec::RawVec<T>::with_capacity(other.len_);
    append_copies(other.as_ptr(), other.len_);
  }
  Vec(Vec&& other) noexcept : buf_(std::move(other.buf_)), len_(std::exchange(other.len_, 0)) {}
  // Copy assignment is `clone_from`: the target's block is reused.
  Vec& operator=(const Vec& other) {
    clone_from(other);
    return *this;
  }
  // `other` may be (inside) one of this vector's elements, so it is taken
  // before the old elements die.
  Vec& operator=(Vec&& other) noexcept {
    if (this != &other) {
      Vec old(std::move(*this));
      buf_ = std::move(other.buf_);
      len_ = std::exchange(other.len_, 0);
    }
    return *this;
  }
  // Never throws, whatever T's destructor says: its noexcept clause
  // comes from the members alone, which keeps it independent of T (a tree
  // whose nodes hold a Vec of nodes names Vec<Node> while Node is
  // incomplete) and lets every type holding a vector be nothrow
  // destructible, as standard containers and algorithms assume. A panic
  // that escapes an element's destructor here ends the process through
  // std::terminate after its report.
  ~Vec() { raw_vec::detail::destroy_range(as_mut_ptr(), len_); }

  Vec clone() const { return Vec(*this); }
  // Truncates to the source's length, overwrites the remaining prefix, then
  // appends the rest with amortised growth.
  void clone_from(const Vec& source) {
    if (this == &source) return;
    truncate(source.len_);
    for (usize i = 0; i < len_; ++i) as_mut_ptr()[i] = source.as_ptr()[i];
    extend_from_slice(vesh::Slice<const T>(source.as_ptr() + len_, source.len_ - len_));
  }

  usize len() const { return len_; }
  bool is_empty() const { return len_ == 0; }
  usize capacity() const { return buf_.capacity(); }
  const T* as_ptr() const { return buf_.ptr(); }
  T* as_mut_ptr() { return buf_.ptr(); }

  // Borrowed views. A view of a temporary vector would dangle as soon as
  // the statement ends (`Slice<const int> s = make_vec();`), so these are
  // deleted on rvalues; name the vector first.
  vesh::Slice<const T> as_slice() const& { return vesh::Slice<const T>(as_ptr(), len_); }
  vesh::Slice<T> as_slice() & { return vesh::Slice<T>(as_mut_ptr(), len_); }
  vesh::Slice<T> as_mut_slice() & { return as_slice(); }
  operator vesh::Slice<const T>() const& { return as_slice(); }
  operator vesh::Slice<T>() & { return as_slice(); }
  vesh::Slice<const T> as_slice() const&& = delete;
  vesh::Slice<T> as_mut_slice() && = delete;
  operator vesh::Slice<const T>() const&& = delete;
  operator vesh::Slice<T>() && = delete;

  // The elements as a contiguous C++ range: the iterators are pointers, so
  // every standard algorithm and `std::span` take a vector as it is
  // (`std::ranges::sort(v)`).
  using iterator = T*;
  using const_iterator = const T*;
  T* begin() { return as_mut_ptr(); }
  T* end() { return as_mut_ptr() + len_; }
  const T* begin() const { return as_ptr(); }
  const T* end() const { return as_ptr() + len_; }
  // The C++ spellings of `as_ptr` and `len`, for generic code
  // (`std::data`, `std::size`).
  T* data() { return as_mut_ptr(); }
  const T* data() const { return as_ptr(); }
  usize size() const { return len_; }

  // Checked: an index at or past the length panics at the caller.
  T& operator[](vesh::slice::Index index) {
    if (VORN_UNLIKELY(index.value >= len_)) vesh::panicking::panic_bounds_check(index.value, len_, index.location);
    return as_mut_ptr()[index.value];
  }
  const T& operator[](vesh::slice::Index index) const {
    if (VORN_UNLIKELY(index.value >= len_)) vesh::panicking::panic_bounds_check(index.value, len_, index.location);
    return as_ptr()[index.value];
  }

  // Capacity, measured from the length.
  void reserve(usize additional) { buf_.reserve(len_, additional); }
  void reserve_exact(usize additional) { buf_.reserve_exact(len_, additional); }
  ReserveResult try_reserve(usize additional) { return buf_.try_reserve(len_, additional); }
  ReserveResult try_reserve_exact(usize additional) { return buf_.try_reserve_exact(len_, additional); }
  // Shrinks the capacity to the length; an empty vector gives up its block.
  void shrink_to_fit() {
    if (capacity() > len_) buf_.shrink_to_fit(len_, len_);
  }
  // Shrinks the capacity to the larger of the length and `min_capacity`;
  // panics "Tried to shrink to a larger capacity" when that is above the
  // capacity.
  void shrink_to(usize min_capacity, Location loc = Location::caller()) {
    buf_.shrink_to_fit(len_ > min_capacity ? len_ : min_capacity, len_, loc);
  }

  VORN_INLINE void push(T value) {
    if (VORN_UNLIKELY(len_ == buf_.capacity())) buf_.reserve_for_push(len_);
    new (as_mut_ptr() + len_) T(std::move(value));
    ++len_;
  }
  // The last element, removed; None when empty.
  vesh::Option<T> pop() {
    if (len_ == 0) return vesh::None;
    T* last = as_mut_ptr() + len_ - 1;
    // Moved out before the length drops: a move that throws leaves the
    // element where it was.
    vesh::Option<T> out(std::move(*last));
    --len_;
    last->~T();
    return out;
  }

  // Puts `element` at `index`, moving the tail up one place.
  void insert(usize index, T element, Location loc = Location::caller()) {
    if (VORN_UNLIKELY(index > len_)) insert_index_fail(index, len_, loc);
    if (len_ == buf_.capacity()) buf_.reserve_for_push(len_);
    T* p = as_mut_ptr() + index;
    if constexpr (kMoveMayThrow) {
      rebuild([&](Rebuilt& b) {
        b.take(as_mut_ptr(), index);
        b.put(std::move(element));
        b.take(p, len_ - index);
      });
    } else {
      raw_vec::detail::relocate(p + 1, p, len_ - index);
      new (p) T(std::move(element));
      ++len_;
    }
  }
  // Takes the element at `index` out, moving the tail down one place.
  T remove(usize index, Location loc = Location::caller()) {
    if (VORN_UNLIKELY(index >= len_)) remove_index_fail(index, len_, loc);
    T* p = as_mut_ptr() + index;
    if constexpr (kMoveMayThrow) {
      T out(std::move_if_noexcept(*p));
      rebuild([&](Rebuilt& b) {
        b.take(as_mut_ptr(), index);
        b.take(p + 1, len_ - index - 1);
      });
      return out;
    } else {
      T out(std::move(*p));
      p->~T();
      raw_vec::detail::relocate(p, p + 1, len_ - index - 1);
      --len_;
      return out;
    }
  }
  // Takes the element at `index` out and puts the last one in its place.
  T swap_remove(usize index, Location loc = Location::caller()) {
    if (VORN_UNLIKELY(index >= len_)) swap_remove_index_fail(index, len_, loc);
    T* p = as_mut_ptr() + index;
    if constexpr (kMoveMayThrow) {
      T out(std::move_if_noexcept(*p));
      rebuild([&](Rebuilt& b) {
        b.take(as_mut_ptr(), index);
        if (index + 1 < len_) {
          b.take(as_mut_ptr() + len_ - 1, 1);
          b.take(p + 1, len_ - index - 2);
        }
      });
      return out;
    } else {
      T out(std::move(*p));
      p->~T();
      raw_vec::detail::relocate(p, as_mut_ptr() + len_ - 1, 1);
      --len_;
      return out;
    }
  }

  // Drops the elements from `len` on; nothing when `len` is not below the
  // length.
  void truncate(usize len) {
    if (len >= len_) return;
    // The length goes first, so a panicking destructor leaves no element
    // behind that would be destroyed twice.
    usize old = len_;
    len_ = len;
    raw_vec::detail::destroy_range(as_mut_ptr() + len, old - len);
  }
  void clear() {
    // Nothing to destroy: a plain store, no test of the length.
    if constexpr (std::is_trivially_destructible_v<T>)
      len_ = 0;
    else
      truncate(0);
  }

  // Appends copies of the elements of `slice`, which may be part of this
  // vector itself.
  VORN_INLINE void extend_from_slice(vesh::Slice<const T> slice) {
    const T* src = slice.as_ptr();
    usize n = slice.len();
    if (VORN_UNLIKELY(buf_.capacity() - len_ < n)) src = grow_for_copy(src, n);
    append_copies(src, n);
  }

  // Appends `n` elements, each a copy of `value`; grows by the amortised
  // rule first.
  void resize(usize new_len, T value) {
    if (new_len > len_) {
      usize n = new_len - len_;
      reserve(n);
      extend_with(n, std::move(value));
    } else {
      truncate(new_len);
    }
  }

  // Keeps the elements for which `keep(element)` is true, in order. The
  // predicate sees every element once, front to back; rejected elements are
  // swapped towards the end and dropped after the whole walk, so the vector
  // holds only live elements even if the predicate panics.
  template <class F>
  void retain(F&& keep) {
    T* p = as_mut_ptr();
    usize n = len_;
    if constexpr (kMoveMayThrow) {
      rebuild([&](Rebuilt& b) {
        for (usize i = 0; i < n; ++i)
          if (keep(static_cast<const T&>(p[i]))) b.take(p + i, 1);
      });
      return;
    }
    usize rejected = 0;
    for (usize i = 0; i < n; ++i) {
      if (!keep(static_cast<const T&>(p[i]))) {
        ++rejected;
      } else if (rejected > 0) {
        raw_vec::detail::swap_elements(p + i - rejected, p + i);
      }
    }
    if (rejected > 0) truncate(n - rejected);
  }

  // The elements from `at` on, moved into a new vector of exactly their
  // count; this vector keeps the first `at` and its capacity.
  Vec split_off(usize at, Location loc = Location::caller()) {
    if (VORN_UNLIKELY(at > len_)) split_off_index_fail(at, len_, loc);
    usize other_len = len_ - at;
    Vec other = with_capacity(other_len);
    if constexpr (kMoveMayThrow) {
      // The new vector counts what arrived, so a throw drops only that and
      // leaves this one whole.
      T* src = as_mut_ptr() + at;
      for (usize i = 0; i < other_len; ++i) other.push_within_capacity(std::move_if_noexcept(src[i]));
      truncate(at);
    } else {
      raw_vec::detail::relocate(other.as_mut_ptr(), as_mut_ptr() + at, other_len);
      other.len_ = other_len;
      len_ = at;
    }
    return other;
  }

  // Takes the elements from `start` up to but excluding `end` out. The
  // vector's length drops to `start` at once; the tail after the range moves
  // down when the Drain is dropped, which also drops the elements it did not
  // hand out. Panics "slice index starts at {start} but ends at {end}" or
  // "range end index {end} out of range for slice of length {len}". The
  // Drain refers to this vector, so a temporary cannot be drained.
  //
  // Elements whose move may throw are taken out at once instead when a tail
  // would have to move, into a block the Drain owns, so that its destructor
  // has nothing left to move.
  Drain<T> drain(usize start, usize end, Location loc = Location::caller()) & {
    if (VORN_UNLIKELY(start > end)) vesh::slice::index::slice_index_order_fail(start, end, loc);
    if (VORN_UNLIKELY(end > len_)) vesh::slice::index::slice_end_index_len_fail(end, len_, loc);
    if constexpr (kMoveMayThrow) {
      if (start != end && end != len_) {
        Vec taken = with_capacity(end - start);
        T* p = as_mut_ptr();
        for (usize i = start; i < end; ++i) taken.push_within_capacity(std::move_if_noexcept(p[i]));
        rebuild([&](Rebuilt& b) {
          b.take(p, start);
          b.take(p + end, len_ - end);
        });
        return Drain<T>(std::move(taken));
      }
    }
    usize old_len = len_;
    len_ = start;
    return Drain<T>(this, as_mut_ptr() + start, as_mut_ptr() + end, end, old_len - end);
  }
  Drain<T> drain_from(usize start, Location loc = Location::caller()) & { return drain(start, len_, loc); }
  Drain<T> drain_to(usize end, Location loc = Location::caller()) & { return drain(0, end, loc); }
  Drain<T> drain() & { return drain(0, len_); }
  Drain<T> drain(usize start, usize end, Location loc = Location::caller()) && = delete;
  Drain<T> drain_from(usize start, Location loc = Location::caller()) && = delete;
  Drain<T> drain_to(usize end, Location loc = Location::caller()) && = delete;
  Drain<T> drain() && = delete;

  // Sorting, as pilv/slice/sort.hpp sorts any range: `sort` keeps equal
  // elements in order and allocates once (not at all up to 20 elements);
  // `sort_unstable` never allocates. `compare` returns a bool ("less than")
  // or a three-way result (`a <=> b`).
  void sort()
    requires vesh::slice::sort::Ordered<T>
  {
    auto less = vesh::slice::sort::less_than<T>();
    ::pilv::slice::merge_sort(as_mut_ptr(), len_, less);
  }
  template <class F>
    requires vesh::slice::sort::Comparison<F, T>
  void sort_by(F&& compare) {
    auto less = vesh::slice::sort::less_by<T>(compare);
    ::pilv::slice::merge_sort(as_mut_ptr(), len_, less);
  }
  template <class F>
    requires vesh::slice::sort::KeyFunction<F, T>
  void sort_by_key(F&& key) {
    auto less = vesh::slice::sort::less_by_key<T>(key);
    ::pilv::slice::merge_sort(as_mut_ptr(), len_, less);
  }
  void sort_unstable()
    requires vesh::slice::sort::Ordered<T>
  {
    as_mut_slice().sort_unstable();
  }
  template <class F>
    requires vesh::slice::sort::Comparison<F, T>
  void sort_unstable_by(F&& compare) {
    as_mut_slice().sort_unstable_by(std::forward<F>(compare));
  }
  template <class F>
    requires vesh::slice::sort::KeyFunction<F, T>
  void sort_unstable_by_key(F&& key) {
    as_mut_slice().sort_unstable_by_key(std::forward<F>(key));
  }

  // "[1, 2, 3]".
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    return f.debug_list().entries(as_slice()).finish();
  }
  // As its slice, so a map keyed by Vec finds a key given as a slice.
  template <vesh::hash::Hasher H>
    requires vesh::hash::Hashable<T>
  void hash(H& state) const noexcept(noexcept(vesh::hash::Hash<vesh::Slice<const T>>::hash({}, state))) {
    vesh::hash::Hash<vesh::Slice<const T>>::hash(as_slice(), state);
  }

  // Sets the length without touching the elements. The caller guarantees
  // that `len` is at most the capacity and that the first `len` elements
  // are live.
  void set_len(usize len) { len_ = len; }

  template <class U>
  friend bool operator==(const Vec& a, const Vec<U>& b) {
    return a.as_slice() == b.as_slice();
  }
  template <class U>
  friend bool operator==(const Vec& a, vesh::Slice<U> b) {
    return a.as_slice() == b;
  }
  // Lexicographic, element by element.
  friend auto operator<=>(const Vec& a, const Vec& b)
    requires std::three_way_comparable<T>
  {
    usize n = a.len_ < b.len_ ? a.len_ : b.len_;
    for (usize i = 0; i < n; ++i) {
      auto c = a.as_ptr()[i] <=> b.as_ptr()[i];
      if (c != 0) return c;
    }
    return static_cast<decltype(a.as_ptr()[0] <=> b.as_ptr()[0])>(a.len_ <=> b.len_);
  }

 private:
  template <class>
  friend class Drain;

  // Elements whose move constructor may throw never move in place: the
  // operations that shift them (insert, remove, swap_remove, retain,
  // split_off, drain) build the new contents in a new block, moving each
  // element with std::move_if_noexcept (a copy where T can be copied), and
  // let go of the old block only once all have arrived. A throw then leaves
  // the vector as it was, as growth does (see pilv/raw_vec.hpp).
  static constexpr bool kMoveMayThrow = raw_vec::detail::move_may_throw<T>;

  // The new contents while they are being built; dropped on a throw.
  struct Rebuilt {
    raw_vec::RawVec<T> buf;
    usize len = 0;
    ~Rebuilt() { raw_vec::detail::destroy_range(buf.ptr(), len); }
    void take(T* src, usize n) {
      for (usize i = 0; i < n; ++i) put(std::move_if_noexcept(src[i]));
    }
    template <class V>
    void put(V&& value) {
      new (buf.ptr() + len) T(std::forward<V>(value));
      ++len;
    }
  };
  // Runs `fill` on a new block of the current capacity, then puts it in
  // place and destroys the old elements (the old block is freed even when
  // one of their destructors panics).
  template <class F>
  void rebuild(F&& fill) {
    Rebuilt next{raw_vec::RawVec<T>::with_capacity(buf_.capacity())};
    fill(next);
    raw_vec::RawVec<T> old = std::exchange(buf_, std::move(next.buf));
    usize old_len = std::exchange(len_, std::exchange(next.len, 0));
    raw_vec::detail::destroy_range(old.ptr(), old_len);
  }

  // Makes room for n more copied from `src`, and says where `src` is now:
  // it may lie in the block that growth moves.
  VORN_NOINLINE const T* grow_for_copy(const T* src, usize n) {
    usize base = reinterpret_cast<usize>(as_ptr());
    usize at = reinterpret_cast<usize>(src);
    bool own = at >= base && at < base + len_ * sizeof(T);
    buf_.reserve(len_, n);
    return own ? as_ptr() + (at - base) / sizeof(T) : src;
  }

  // Room for one more must be there already.
  template <class V>
  VORN_INLINE void push_within_capacity(V&& value) {
    new (as_mut_ptr() + len_) T(std::forward<V>(value));
    ++len_;
  }

  // n - 1 copies of `value`, then `value` itself; room must be there.
  void extend_with(usize n, T value) {
    if (n == 0) return;
    for (usize i = 1; i < n; ++i) push_within_capacity(static_cast<const T&>(value));
    push_within_capacity(std::move(value));
  }

  template <class I, class S>
  void collect_pair(I first, S last) {
    if constexpr (detail::SizedIterPair<I, S>) {
      reserve(static_cast<usize>(last - first));
      for (; first != last; ++first) push_within_capacity(*first);
    } else {
      if (!(first != last)) return;
      buf_ = raw_vec::RawVec<T>::with_capacity(1);
      for (; first != last; ++first) {
        if (len_ == buf_.capacity()) buf_.reserve(len_, 1);
        push_within_capacity(*first);
      }
    }
  }

  // An iterator that yields values hands them over; one that yields
  // references (Option<U&>) is copied from, never moved from.
  template <class Item>
  static decltype(auto) take(Item& item) {
    if constexpr (std::is_reference_v<typename Item::value_type>) {
      return *item;
    } else {
      return std::move(*item);
    }
  }

  template <class It>
  void collect_next(It& it) {
    if constexpr (detail::ExactLen<It>) {
      reserve(static_cast<usize>(it.len()));
      for (auto item = it.next(); item.is_some(); item = it.next()) push_within_capacity(take(item));
    } else {
      auto item = it.next();
      if (item.is_none()) return;
      buf_ = raw_vec::RawVec<T>::with_capacity(sat_inc(lower_bound(it)));
      do {
        if (len_ == buf_.capacity()) buf_.reserve(len_, sat_inc(lower_bound(it)));
        push_within_capacity(take(item));
        item = it.next();
      } while (item.is_some());
    }
  }
  template <class It>
  static usize lower_bound(const It& it) {
    if constexpr (detail::HasSizeHint<It>) {
      return static_cast<usize>(it.size_hint().first);
    } else {
      return 0;
    }
  }
  static usize sat_inc(usize n) { return n == vesh::USIZE_MAX ? n : n + 1; }

  // Room must be there already; the length follows each copy, so a copy
  // constructor that panics leaves only live elements counted.
  VORN_INLINE void append_copies(const T* src, usize n) {
    T* dst = as_mut_ptr() + len_;
    if constexpr (std::is_trivially_copyable_v<T>) {
      raw_vec::detail::copy_bytes(reinterpret_cast<vesh::u8*>(dst), reinterpret_cast<const vesh::u8*>(src),
                                  n * sizeof(T));
      len_ += n;
    } else {
      for (usize i = 0; i < n; ++i) {
        new (dst + i) T(src[i]);
        ++len_;
      }
    }
  }

  raw_vec::RawVec<T> buf_;
  usize len_ = 0;
};

}  // namespace pilv::vec

namespace pilv {
using vec::Vec;
}  // namespace pilv

// A vector is a pointer to its block, a capacity and a length: nothing
// points into the vector itself, so its bytes may move.
namespace vesh::mem {
template <class T>
inline constexpr bool is_trivially_relocatable<pilv::vec::Vec<T>> = true;
}  // namespace vesh::mem

#include "pilv/vec/drain.hpp"
#include "pilv/vec/std_hash.hpp"

namespace pilv::boxed {

template <class T>
vec::Vec<T> Box<T[]>::into_vec() && {
  return vec::Vec<T>::from(std::move(*this));
}
template <class T>
Box<T[]> Box<T[]>::clone() const {
  return vec::Vec<T>::from(as_slice()).into_boxed_slice();
}

}  // namespace pilv::boxed
