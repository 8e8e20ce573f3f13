// A cursor over bytes of an object file that cannot read past its end.
//
//   Reader r(section);
//   u64 length = r.u32();
//   u64 code = r.uleb();
//   if (r.failed()) return;   // some read ran off the end
//
// A read past the end fails the cursor for good: it returns zeros and
// leaves nothing remaining, so every loop that runs while bytes remain
// ends, and a caller may check `failed()` once after a group of reads
// instead of after each one. Every DWARF parser goes through here, so a
// truncated or corrupt section can give wrong answers but never a read
// outside the mapping.
#pragma once

#include <cstring>

#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::backtrace_vn::symbolize::dwarf {

using vesh::i64;
using vesh::u16;
using vesh::u32;
using vesh::u64;
using vesh::u8;
using vesh::usize;

// Bytes of a section: a borrowed run that may be empty.
using Bytes = vesh::Slice<const u8>;

// The part of `bytes` from `offset` on, empty when the offset is past the end.
inline Bytes bytes_from(Bytes bytes, u64 offset) {
  if (offset >= bytes.len()) return Bytes();
  return Bytes(bytes.as_ptr() + offset, bytes.len() - static_cast<usize>(offset));
}

// `length` bytes of `bytes` from `offset` on, or empty when they do not all lie inside.
inline bool bytes_range(Bytes bytes, u64 offset, u64 length, Bytes& out) {
  if (offset > bytes.len() || length > bytes.len() - offset) return false;
  out = Bytes(bytes.as_ptr() + offset, static_cast<usize>(length));
  return true;
}

class Reader {
 public:
  Reader() = default;
  explicit Reader(Bytes bytes) : begin_(bytes.as_ptr()), pos_(bytes.as_ptr()), end_(bytes.as_ptr() + bytes.len()) {}

  bool failed() const { return failed_; }
  bool is_empty() const { return pos_ == end_; }
  usize remaining() const { return static_cast<usize>(end_ - pos_); }
  // Bytes consumed since the start.
  u64 position() const { return static_cast<u64>(pos_ - begin_); }
  const u8* cursor() const { return pos_; }
  Bytes rest() const { return Bytes(pos_, remaining()); }

  u8 u8_() {
    if (pos_ == end_) return fail();
    return *pos_++;
  }
  u16 u16_() { return static_cast<u16>(fixed(2)); }
  u32 u24() { return static_cast<u32>(fixed(3)); }
  u32 u32_() { return static_cast<u32>(fixed(4)); }
  u64 u64_() { return fixed(8); }
  // A little-endian number of `size` bytes (1 to 8).
  u64 fixed(usize size) {
    if (size > 8 || remaining() < size) return fail();
    u64 value = 0;
    for (usize i = 0; i < size; ++i) value |= u64{pos_[i]} << (8 * i);
    pos_ += size;
    return value;
  }
  // A section offset: 8 bytes in the 64-bit format, 4 otherwise.
  u64 offset(bool dwarf64) { return dwarf64 ? u64_() : u32_(); }

  // Bits beyond 64 are dropped; the bytes are consumed all the same.
  u64 uleb() {
    u64 value = 0;
    unsigned shift = 0;
    for (;;) {
      if (pos_ == end_) return fail();
      const u8 byte = *pos_++;
      if (shift < 64) value |= u64{byte & 0x7fu} << shift;
      shift += 7;
      if ((byte & 0x80) == 0) return value;
    }
  }
  i64 sleb() {
    u64 value = 0;
    unsigned shift = 0;
    u8 byte = 0;
    do {
      if (pos_ == end_) return static_cast<i64>(fail());
      byte = *pos_++;
      if (shift < 64) value |= u64{byte & 0x7fu} << shift;
      shift += 7;
    } while (byte & 0x80);
    if (shift < 64 && (byte & 0x40) != 0) value |= ~u64{0} << shift;
    return static_cast<i64>(value);
  }

  Bytes bytes(u64 n) {
    if (n > remaining()) {
      fail();
      return Bytes();
    }
    Bytes out(pos_, static_cast<usize>(n));
    pos_ += n;
    return out;
  }
  void skip(u64 n) {
    if (n > remaining()) {
      fail();
      return;
    }
    pos_ += n;
  }
  // Text up to a NUL, which is consumed and not included; a missing NUL fails.
  Bytes cstr() {
    if (pos_ == end_) {
      fail();
      return Bytes();
    }
    const void* nul = std::memchr(pos_, 0, remaining());
    if (nul == nullptr) {
      fail();
      return Bytes();
    }
    const u8* at = static_cast<const u8*>(nul);
    Bytes out(pos_, static_cast<usize>(at - pos_));
    pos_ = at + 1;
    return out;
  }

  u64 fail() {
    failed_ = true;
    pos_ = end_;
    return 0;
  }

 private:
  const u8* begin_ = nullptr;
  const u8* pos_ = nullptr;
  const u8* end_ = nullptr;
  bool failed_ = false;
};

// The NUL-terminated text at `offset` of a string section; none when the
// offset or the NUL is outside it.
inline bool string_at(Bytes section, u64 offset, Bytes& out) {
  if (offset >= section.len()) return false;
  Reader r(bytes_from(section, offset));
  out = r.cstr();
  return !r.failed();
}

}  // namespace nusk::backtrace_vn::symbolize::dwarf
