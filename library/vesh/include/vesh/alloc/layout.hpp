// `Layout`: the size and alignment of a heap request, and `LayoutErr`, the
// error of describing an impossible one.
//
//   auto l = vesh::alloc::Layout::from_size_align(64, 32).unwrap();
//   l.size();                                  // 64
//   vesh::alloc::Layout::new_<double>();       // size 8, align 8
//   vesh::alloc::Layout::array<u32>(10);       // Ok: size 40, align 4
//   vesh::alloc::Layout::from_size_align(8, 3);  // Err(LayoutErr)
//
// Every allocation of the library is described by one; the allocator entry
// points take its two words separately.
#pragma once

#include <type_traits>

#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace vesh::alloc {

// The error of `Layout::from_size_align`: the alignment is not a power of
// two, or the size rounded up to it does not fit a signed machine word.
class LayoutErr {
 public:
  // "invalid parameters to Layout::from_size_align".
  VORN_EXPORT fmt::Result display(fmt::Formatter& f) const;
  // "LayoutErr { private: () }".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

  friend constexpr bool operator==(LayoutErr, LayoutErr) { return true; }
};

class Layout {
 public:
  // The caller guarantees that `align` is a power of two and that `size`
  // rounded up to it fits a signed machine word.
  static constexpr Layout from_size_align_unchecked(usize size, usize align) { return Layout(size, align); }

  static constexpr Result<Layout, LayoutErr> from_size_align(usize size, usize align) {
    if (align == 0 || (align & (align - 1)) != 0) return Err(LayoutErr{});
    // Rounding the size up to the alignment must not pass isize::MAX, so
    // that offsets within the block stay representable.
    if (size > (USIZE_MAX >> 1) - (align - 1)) return Err(LayoutErr{});
    return Ok(Layout(size, align));
  }

  // The layout of one T.
  template <class T>
  static constexpr Layout new_() {
    return Layout(sizeof(T), alignof(T));
  }
  // The layout of `n` consecutive T; Err when the size overflows.
  template <class T>
  static constexpr Result<Layout, LayoutErr> array(usize n) {
    usize bytes;
    if (__builtin_mul_overflow(n, sizeof(T), &bytes)) return Err(LayoutErr{});
    return from_size_align(bytes, alignof(T));
  }

  constexpr usize size() const { return size_; }
  constexpr usize align() const { return align_; }

  // A non-null address with this alignment that is never read or freed: the
  // address of every empty block of this layout.
  u8* dangling() const { return reinterpret_cast<u8*>(align_); }

  friend constexpr bool operator==(Layout a, Layout b) { return a.size_ == b.size_ && a.align_ == b.align_; }

  // "Layout { size_: 8, align_: 16 }".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

 private:
  constexpr Layout(usize size, usize align) : size_(size), align_(align) {}

  usize size_;
  usize align_;
};

static_assert(std::is_trivially_copyable_v<Layout> && sizeof(Layout) == 2 * sizeof(usize),
              "a Layout travels in two registers");

}  // namespace vesh::alloc
