// `Slice<T>`: a borrowed run of elements, a pointer and a length.
//
// `Slice<const T>` is a shared view, `Slice<T>` a mutable one; a mutable
// slice converts to a shared one. Indexing is checked and panics with the
// caller's location:
//
//   int xs[] = {1, 2, 3};
//   vesh::Slice<int> s(xs);
//   s[1] = 5;          // ok
//   s[3];              // panics "index out of bounds: the len is 3 but the index is 3"
//   s.range(1, 3);     // elements 1 and 2
//   s.sort_unstable(); // in place, no allocation (vesh/slice/sort.hpp)
//
// A standard container or view converts to a slice of its elements
// (`vesh::Slice<const int> v = std_vector;`), and a slice is a contiguous
// range for the standard's algorithms (`std::ranges::sort(s)`).
#pragma once

#include <concepts>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice/sort/compare.hpp"
#include "vesh/slice/sort/quicksort.hpp"

namespace vesh::slice {

// An index that remembers where it was written. `operator[]` can take only
// one argument, so the caller's location rides on the index: the implicit
// conversion from an integer runs at the call site.
struct Index {
  usize value;
  panic::Location location;
  constexpr Index(usize v, panic::Location loc = panic::Location::caller()) : value(v), location(loc) {}
};

namespace detail {

// A run of elements of type T (or of a type whose const form is T) behind
// `data()` and `size()`, as std::vector, std::array, std::span and
// std::string have. The library's own containers (with `as_ptr()`) convert
// themselves.
template <class R, class T>
concept ContiguousOf = !requires(R& r) { r.as_ptr(); } && requires(R& r) {
  { r.size() } -> std::convertible_to<usize>;
  requires std::is_pointer_v<decltype(r.data())>;
  requires std::is_same_v<std::remove_pointer_t<decltype(r.data())>, T> ||
               std::is_same_v<const std::remove_pointer_t<decltype(r.data())>, T>;
};
// A view (std::span, std::string_view): a borrow itself, so a slice taken
// from a temporary one still points at live elements. A temporary owner
// (std::vector, std::array) would die under the slice.
template <class R>
concept StdView = std::is_trivially_copyable_v<R> &&
                  (requires { typename R::element_type; } || requires { typename R::traits_type; });

}  // namespace detail

template <class T>
class Slice {
 public:
  using value_type = std::remove_const_t<T>;

  constexpr Slice() : ptr_(dangling()), len_(0) {}
  constexpr Slice(T* ptr, usize len) : ptr_(len == 0 && ptr == nullptr ? dangling() : ptr), len_(len) {}
  template <usize N>
  constexpr Slice(T (&array)[N]) : ptr_(array), len_(N) {}
  // A shared slice over a braced list, for an argument: `sum({1, 2, 3})`.
  // It views the list, which lives until the end of the full expression,
  // so a Slice variable made from one dangles (clang++ reports that, and
  // g++ where it sees the use); calls that return a view of their bytes do
  // not take braced lists. The pointer is set in the body: g++ warns about
  // every member initialised from a list's begin(), the argument form too.
  constexpr Slice(std::initializer_list<value_type> list VORN_LIFETIMEBOUND)
    requires std::is_const_v<T>
      : ptr_(dangling()), len_(list.size()) {
    if (len_ != 0) ptr_ = list.begin();
  }
  // From a standard container or view (std::vector, std::array,
  // std::span, ...), implicitly; not from a temporary container.
  template <class R>
    requires detail::ContiguousOf<std::remove_reference_t<R>, T> &&
             (std::is_lvalue_reference_v<R> || detail::StdView<std::remove_cvref_t<R>>)
  constexpr Slice(R&& range) : Slice(range.data(), static_cast<usize>(range.size())) {}
  template <class R>
    requires detail::ContiguousOf<std::remove_reference_t<R>, T> &&
             (!std::is_lvalue_reference_v<R> && !detail::StdView<std::remove_cvref_t<R>>)
  Slice(R&& range) = delete;
  // A mutable slice views as a shared one.
  template <class U>
    requires(std::is_const_v<T> && std::is_same_v<const U, T>)
  constexpr Slice(Slice<U> other) : ptr_(other.as_ptr()), len_(other.len()) {}

  constexpr usize len() const { return len_; }
  constexpr bool is_empty() const { return len_ == 0; }
  constexpr T* as_ptr() const { return ptr_; }
  constexpr T* begin() const { return ptr_; }
  constexpr T* end() const { return ptr_ + len_; }
  // The names of the standard's contiguous ranges, so that a Slice is one
  // (std::ranges algorithms, std::span, range-for).
  constexpr T* data() const { return ptr_; }
  constexpr usize size() const { return len_; }

  constexpr T& operator[](Index index) const {
    if (VORN_UNLIKELY(index.value >= len_)) panicking::panic_bounds_check(index.value, len_, index.location);
    return ptr_[index.value];
  }

  // The elements from `start` up to but excluding `end`.
  constexpr Slice range(usize start, usize end, panic::Location loc = panic::Location::caller()) const {
    if (VORN_UNLIKELY(start > end)) index::slice_index_order_fail(start, end, loc);
    if (VORN_UNLIKELY(end > len_)) index::slice_end_index_len_fail(end, len_, loc);
    return Slice(ptr_ + start, end - start);
  }
  // The elements from `start` to the end.
  constexpr Slice range_from(usize start, panic::Location loc = panic::Location::caller()) const {
    if (VORN_UNLIKELY(start > len_)) index::slice_start_index_len_fail(start, len_, loc);
    return Slice(ptr_ + start, len_ - start);
  }
  // The first `end` elements.
  constexpr Slice range_to(usize end, panic::Location loc = panic::Location::caller()) const {
    if (VORN_UNLIKELY(end > len_)) index::slice_end_index_len_fail(end, len_, loc);
    return Slice(ptr_, end);
  }

  // Sorting in place without allocation (vesh/slice/sort.hpp sorts any
  // range the same way; the stable sorts allocate and are in
  // pilv/slice/sort.hpp).
  void sort_unstable() const
    requires(!std::is_const_v<T> && sort::Ordered<T>)
  {
    auto less = sort::less_than<T>();
    sort::quicksort(ptr_, len_, less);
  }
  template <class F>
    requires(!std::is_const_v<T> && sort::Comparison<F, T>)
  void sort_unstable_by(F&& compare) const {
    auto less = sort::less_by<T>(compare);
    sort::quicksort(ptr_, len_, less);
  }
  template <class F>
    requires(!std::is_const_v<T> && sort::KeyFunction<F, T>)
  void sort_unstable_by_key(F&& key) const {
    auto less = sort::less_by_key<T>(key);
    sort::quicksort(ptr_, len_, less);
  }

 private:
  // Empty slices point at a well-aligned, non-null address that is never read.
  static T* dangling() { return reinterpret_cast<T*>(alignof(T)); }

  T* ptr_;
  usize len_;
};

template <class T, usize N>
Slice(T (&)[N]) -> Slice<T>;
template <class R>
  requires requires(std::remove_reference_t<R>& r) {
    r.data();
    r.size();
  } && (!requires(std::remove_reference_t<R>& r) { r.as_ptr(); })
Slice(R&&) -> Slice<std::remove_pointer_t<decltype(std::declval<std::remove_reference_t<R>&>().data())>>;

// Element-wise equality of two slices.
template <class T, class U>
constexpr bool operator==(Slice<T> a, Slice<U> b) {
  if (a.len() != b.len()) return false;
  for (usize i = 0; i < a.len(); ++i)
    if (!(a.as_ptr()[i] == b.as_ptr()[i])) return false;
  return true;
}

template <class T>
constexpr Slice<T> from_raw_parts(T* ptr, usize len) {
  return Slice<T>(ptr, len);
}

}  // namespace vesh::slice

namespace vesh {
using slice::Slice;
}  // namespace vesh
