// The global allocator: the C entry points every heap allocation of the
// library goes through, typed wrappers over them, the `Global` handle and
// `handle_alloc_error`.
//
//   auto layout = vesh::alloc::Layout::array<u32>(100).unwrap();
//   u8* p = pilv::alloc::alloc(layout);
//   if (p == nullptr) pilv::alloc::handle_alloc_error(layout);   // never returns
//   p = pilv::alloc::realloc(p, layout, 800);
//   pilv::alloc::dealloc(p, vesh::alloc::Layout::from_size_align_unchecked(800, 4));
//
// The entry points never see a zero size: owners of empty blocks use
// `Layout::dangling()` instead and never free it. Null always means that
// memory is exhausted. The `Global` operations accept zero sizes and report
// failure as `AllocError`.
#pragma once

#include "vesh/alloc/alloc_error.hpp"
#include "vesh/alloc/layout.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"

extern "C" {
// The caller guarantees a non-zero size and a power-of-two alignment, and for
// dealloc and realloc the exact pointer, size and alignment of a live block.
VORN_EXPORT vesh::u8* __vorn_alloc(vesh::usize size, vesh::usize align) noexcept;
VORN_EXPORT void __vorn_dealloc(vesh::u8* ptr, vesh::usize size, vesh::usize align) noexcept;
VORN_EXPORT vesh::u8* __vorn_realloc(vesh::u8* ptr, vesh::usize old_size, vesh::usize align,
                                     vesh::usize new_size) noexcept;
VORN_EXPORT vesh::u8* __vorn_alloc_zeroed(vesh::usize size, vesh::usize align) noexcept;

// Runs the allocation-error hook with `layout`, then aborts.
[[noreturn]] VORN_EXPORT VORN_COLD void vorn_oom(vesh::alloc::Layout layout);
}

namespace vesh::fmt {
class Formatter;
}

namespace pilv::alloc {

using vesh::alloc::AllocError;
using vesh::alloc::Layout;

VORN_INLINE vesh::u8* alloc(Layout layout) { return __vorn_alloc(layout.size(), layout.align()); }
VORN_INLINE vesh::u8* alloc_zeroed(Layout layout) { return __vorn_alloc_zeroed(layout.size(), layout.align()); }
VORN_INLINE void dealloc(vesh::u8* ptr, Layout layout) { __vorn_dealloc(ptr, layout.size(), layout.align()); }
// Null leaves the old block live.
VORN_INLINE vesh::u8* realloc(vesh::u8* ptr, Layout layout, vesh::usize new_size) {
  return __vorn_realloc(ptr, layout.size(), layout.align(), new_size);
}

// The end of an allocation failure that cannot be reported: runs the
// allocation-error hook and aborts the process.
[[noreturn]] VORN_EXPORT VORN_COLD void handle_alloc_error(Layout layout);

// The global allocator as a value, for code that is given an allocator.
struct Global {
  // A block of `layout`; the dangling address for a zero size.
  static vesh::Result<vesh::u8*, AllocError> allocate(Layout layout) {
    if (layout.size() == 0) return vesh::Ok(layout.dangling());
    return non_null(alloc(layout));
  }
  static vesh::Result<vesh::u8*, AllocError> allocate_zeroed(Layout layout) {
    if (layout.size() == 0) return vesh::Ok(layout.dangling());
    return non_null(alloc_zeroed(layout));
  }
  // Frees a block from `allocate`; a zero size frees nothing.
  static void deallocate(vesh::u8* ptr, Layout layout) {
    if (layout.size() != 0) dealloc(ptr, layout);
  }
  // Moves the block to `new_size` bytes at the same alignment, keeping the
  // common prefix. On failure the old block is left as it was.
  static vesh::Result<vesh::u8*, AllocError> reallocate(vesh::u8* ptr, Layout layout, vesh::usize new_size) {
    Layout target = Layout::from_size_align_unchecked(new_size, layout.align());
    if (layout.size() == 0) return allocate(target);
    if (new_size == 0) {
      dealloc(ptr, layout);
      return vesh::Ok(target.dangling());
    }
    return non_null(realloc(ptr, layout, new_size));
  }

  // "Global".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  static vesh::Result<vesh::u8*, AllocError> non_null(vesh::u8* p) {
    if (VORN_UNLIKELY(p == nullptr)) return vesh::Err(AllocError{});
    return vesh::Ok(p);
  }
};

}  // namespace pilv::alloc
