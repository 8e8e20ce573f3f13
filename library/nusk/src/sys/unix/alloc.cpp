// The default allocator `__vdl_*`: the C library's malloc family, plus
// posix_memalign for alignments that malloc does not promise.
//
// malloc's blocks are aligned to 16, but only when the block is at least that
// large: a 8-byte block may sit at an 8-aligned address. So malloc serves a
// request only when its alignment is at most 16 and not above its size.

#include <cstdlib>
#include <cstring>

#include "nusk/alloc/system.hpp"

namespace {

using vesh::u8;
using vesh::usize;

// malloc's guaranteed alignment for blocks of at least this size.
constexpr usize MIN_ALIGN = 16;

VORN_INLINE bool malloc_suffices(usize size, usize align) { return align <= MIN_ALIGN && align <= size; }

// posix_memalign rejects alignments below the size of a pointer.
VORN_INLINE u8* aligned_malloc(usize size, usize align) {
  void* p = nullptr;
  usize alignment = align < sizeof(void*) ? sizeof(void*) : align;
  if (posix_memalign(&p, alignment, size) != 0) return nullptr;
  return static_cast<u8*>(p);
}

}  // namespace

extern "C" {

u8* __vdl_alloc(usize size, usize align) noexcept {
  if (malloc_suffices(size, align)) return static_cast<u8*>(malloc(size));
  return aligned_malloc(size, align);
}

u8* __vdl_alloc_zeroed(usize size, usize align) noexcept {
  if (malloc_suffices(size, align)) return static_cast<u8*>(calloc(size, 1));
  u8* p = aligned_malloc(size, align);
  if (p != nullptr) memset(p, 0, size);
  return p;
}

void __vdl_dealloc(u8* ptr, usize, usize) noexcept { free(ptr); }

u8* __vdl_realloc(u8* ptr, usize old_size, usize align, usize new_size) noexcept {
  if (malloc_suffices(new_size, align)) return static_cast<u8*>(realloc(ptr, new_size));
  // realloc keeps only malloc's alignment, so an over-aligned block moves by
  // hand; on failure the old block stays valid for the caller.
  u8* p = aligned_malloc(new_size, align);
  if (p == nullptr) return nullptr;
  memcpy(p, ptr, old_size < new_size ? old_size : new_size);
  free(ptr);
  return p;
}

// Local names of the same definitions: the exported `__vorn_*` entry points
// jump here directly, never through the procedure linkage table.
VORN_HIDDEN u8* vorn_vdl_alloc_local(usize, usize) noexcept __attribute__((alias("__vdl_alloc")));
VORN_HIDDEN u8* vorn_vdl_alloc_zeroed_local(usize, usize) noexcept __attribute__((alias("__vdl_alloc_zeroed")));
VORN_HIDDEN void vorn_vdl_dealloc_local(u8*, usize, usize) noexcept __attribute__((alias("__vdl_dealloc")));
VORN_HIDDEN u8* vorn_vdl_realloc_local(u8*, usize, usize, usize) noexcept __attribute__((alias("__vdl_realloc")));

}  // extern "C"
