// Byte search through the C library, whose memchr and memrchr are tuned for
// the processor at hand. Same results as vesh::slice::memchr.
//
//   nusk::sys::unix::memchr::memchr('\n', bytes);   // Some(index) or None
#pragma once

#include <string.h>

#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::sys::unix::memchr {

inline vesh::Option<vesh::usize> memchr(vesh::u8 x, vesh::Slice<const vesh::u8> text) {
  const void* hit = ::memchr(text.as_ptr(), x, text.len());
  if (hit == nullptr) return vesh::None;
  return static_cast<vesh::usize>(static_cast<const vesh::u8*>(hit) - text.as_ptr());
}

inline vesh::Option<vesh::usize> memrchr(vesh::u8 x, vesh::Slice<const vesh::u8> text) {
  // An empty slice may carry a dangling pointer; the C library is not asked.
  if (text.is_empty()) return vesh::None;
  const void* hit = ::memrchr(text.as_ptr(), x, text.len());
  if (hit == nullptr) return vesh::None;
  return static_cast<vesh::usize>(static_cast<const vesh::u8*>(hit) - text.as_ptr());
}

}  // namespace nusk::sys::unix::memchr
