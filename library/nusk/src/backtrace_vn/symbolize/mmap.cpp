/*
 * Maps a file's bytes read-only and unmaps them on destruction, but only through a non-null
 * pointer that is owned, so borrowed bytes and moved-from objects are left alone.
 */
#include "mmap.hpp"

#include <sys/mman.h>

namespace nusk::backtrace_vn::symbolize::mmap {

vesh::Option<Mmap> Mmap::map(int fd, vesh::usize length) {
  if (length == 0) return vesh::None;
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
  if (p == MAP_FAILED) return vesh::None;
  return Mmap(static_cast<const vesh::u8*>(p), length, true);
}

Mmap::~Mmap() {
  if (owned_ && ptr_ != nullptr) ::munmap(const_cast<vesh::u8*>(ptr_), len_);
}

}  // namespace nusk::backtrace_vn::symbolize::mmap
