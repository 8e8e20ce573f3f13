// `System`, the allocator over the C library's malloc family, and its C entry
// points `__vdl_alloc`, `__vdl_dealloc`, `__vdl_realloc`, `__vdl_alloc_zeroed`.
//
//   auto layout = nusk::alloc::Layout::from_size_align(64, 32).unwrap();
//   u8* p = nusk::alloc::System::alloc(layout);   // null when memory is exhausted
//   if (p != nullptr) nusk::alloc::System::dealloc(p, layout);
//
// Alignments up to 16 that do not exceed the size come straight from malloc,
// calloc and realloc; larger or "wider than the block" alignments go through
// posix_memalign. Programs normally allocate through the global entry points
// of pilv/alloc/global.hpp, which forward here.
#pragma once

#include "vesh/alloc/layout.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/primitives.hpp"

// The caller guarantees a non-zero size and a power-of-two alignment, and for
// dealloc and realloc the exact pointer, size and alignment of a live block.
// Null means that memory is exhausted; nothing here aborts.
extern "C" {
VORN_EXPORT vesh::u8* __vdl_alloc(vesh::usize size, vesh::usize align) noexcept;
VORN_EXPORT void __vdl_dealloc(vesh::u8* ptr, vesh::usize size, vesh::usize align) noexcept;
// A failed over-aligned reallocation leaves the old block untouched and owned
// by the caller.
VORN_EXPORT vesh::u8* __vdl_realloc(vesh::u8* ptr, vesh::usize old_size, vesh::usize align,
                                    vesh::usize new_size) noexcept;
VORN_EXPORT vesh::u8* __vdl_alloc_zeroed(vesh::usize size, vesh::usize align) noexcept;
}

namespace vesh::fmt {
class Formatter;
}

namespace nusk::alloc {

struct System {
  static vesh::u8* alloc(vesh::alloc::Layout layout) { return __vdl_alloc(layout.size(), layout.align()); }
  static vesh::u8* alloc_zeroed(vesh::alloc::Layout layout) {
    return __vdl_alloc_zeroed(layout.size(), layout.align());
  }
  static void dealloc(vesh::u8* ptr, vesh::alloc::Layout layout) {
    __vdl_dealloc(ptr, layout.size(), layout.align());
  }
  static vesh::u8* realloc(vesh::u8* ptr, vesh::alloc::Layout layout, vesh::usize new_size) {
    return __vdl_realloc(ptr, layout.size(), layout.align(), new_size);
  }

  // "System".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
};

}  // namespace nusk::alloc
