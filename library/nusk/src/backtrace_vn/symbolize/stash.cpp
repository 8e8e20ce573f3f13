/*
 * Hands out zeroed buffers and records each pointer, so that the destructor can free them
 * together.
 */
#include "stash.hpp"

#include <cstdlib>

namespace nusk::backtrace_vn::symbolize::stash {

Stash::~Stash() {
  for (void* p : buffers_) std::free(p);
}

vesh::Option<vesh::Slice<vesh::u8>> Stash::allocate(vesh::usize size) {
  // A zero size still asks for one byte, so a null result can only mean failure.
  void* p = std::calloc(size == 0 ? 1 : size, 1);
  if (p == nullptr) return vesh::None;
  buffers_.push(p);
  return vesh::Slice<vesh::u8>(static_cast<vesh::u8*>(p), size);
}

}  // namespace nusk::backtrace_vn::symbolize::stash
