// A read-only private mapping of a whole file, unmapped when dropped; or
// bytes borrowed from elsewhere (an object already in memory), which are
// left alone.
//
//   vesh::Option<Mmap> map = Mmap::map(fd, length);
//   vesh::Slice<const vesh::u8> bytes = map->bytes();
#pragma once

#include <utility>

#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::backtrace_vn::symbolize::mmap {

class Mmap {
 public:
  Mmap() = default;
  // None when the mapping fails (an empty file cannot be mapped).
  static vesh::Option<Mmap> map(int fd, vesh::usize length);
  static Mmap borrowed(vesh::Slice<const vesh::u8> bytes) { return Mmap(bytes.as_ptr(), bytes.len(), false); }

  Mmap(Mmap&& other) noexcept
      : ptr_(std::exchange(other.ptr_, nullptr)), len_(std::exchange(other.len_, 0)), owned_(other.owned_) {}
  Mmap& operator=(Mmap&& other) noexcept {
    std::swap(ptr_, other.ptr_);
    std::swap(len_, other.len_);
    std::swap(owned_, other.owned_);
    return *this;
  }
  ~Mmap();

  vesh::Slice<const vesh::u8> bytes() const { return vesh::Slice<const vesh::u8>(ptr_, len_); }

 private:
  Mmap(const vesh::u8* ptr, vesh::usize len, bool owned) : ptr_(ptr), len_(len), owned_(owned) {}

  const vesh::u8* ptr_ = nullptr;
  vesh::usize len_ = 0;
  bool owned_ = false;
};

}  // namespace nusk::backtrace_vn::symbolize::mmap
