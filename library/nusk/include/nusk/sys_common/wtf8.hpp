// `Wtf8Buf` and `Wtf8`: generalised UTF-8, in which surrogate code points
// (U+D800 to U+DFFF) may stand alone, encoded like any other code point.
// It is the form for platform strings of systems whose native strings are
// UTF-16 and may hold unpaired surrogates; on Linux nothing depends on it.
//
//   using namespace nusk::sys_common::wtf8;
//   Wtf8Buf b = Wtf8Buf::from_str("a");
//   b.push_code_point_unchecked(0xD800);   // an unpaired surrogate: ED A0 80
//   format("{}"_f, b);                     // "a\u{FFFD}" (U+FFFD in its place)
//   format("{:?}"_f, b);                   // "\"a\\u{d800}\""
//   b.as_slice().slice(0, 2);              // panics: 2 is inside the surrogate
#pragma once

#include <utility>

#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace nusk::sys_common::wtf8 {

using vesh::u32;
using vesh::u8;
using vesh::usize;

class Wtf8 {
 public:
  constexpr Wtf8() : ptr_(nullptr), len_(0) {}
  static Wtf8 from_str(vesh::str s) { return Wtf8(s.as_ptr(), s.len()); }
  // The caller guarantees generalised UTF-8.
  static Wtf8 from_bytes_unchecked(vesh::Slice<const u8> bytes) { return Wtf8(bytes.as_ptr(), bytes.len()); }

  usize len() const { return len_; }
  bool is_empty() const { return len_ == 0; }
  vesh::Slice<const u8> as_bytes() const { return vesh::Slice<const u8>(ptr_, len_); }

  // True at the end and before every byte that does not continue a sequence.
  bool is_code_point_boundary(usize index) const {
    if (index == len_) return true;
    if (index > len_) return false;
    return ptr_[index] < 0x80 || ptr_[index] >= 0xC0;
  }
  // The bytes from `begin` to `end`. Panics with "assertion failed: begin <=
  // end" when `begin` is after `end`, and with "index {} and/or {} in `{}`
  // do not lie on character boundary" when either is not a boundary.
  VORN_EXPORT Wtf8 slice(usize begin, usize end, vesh::panic::Location loc = vesh::panic::Location::caller()) const;
  Wtf8 slice_from(usize begin, vesh::panic::Location loc = vesh::panic::Location::caller()) const {
    return slice(begin, len_, loc);
  }
  Wtf8 slice_to(usize end, vesh::panic::Location loc = vesh::panic::Location::caller()) const {
    return slice(0, end, loc);
  }

  // Text as it is, padded, when there is no surrogate; otherwise each
  // surrogate as U+FFFD and no padding.
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  // Quoted; text escaped as characters are, each surrogate as \u{...}.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

  friend bool operator==(Wtf8 a, Wtf8 b) { return a.as_bytes() == b.as_bytes(); }

 private:
  Wtf8(const u8* ptr, usize len) : ptr_(ptr), len_(len) {}
  const u8* ptr_;
  usize len_;
};

class Wtf8Buf {
 public:
  Wtf8Buf() = default;
  static Wtf8Buf with_capacity(usize capacity) { return Wtf8Buf(pilv::Vec<u8>::with_capacity(capacity)); }
  static Wtf8Buf from_str(vesh::str s) { return Wtf8Buf(pilv::Vec<u8>::from(s.as_bytes())); }

  // Appends the generalised UTF-8 encoding of `code_point` (at most
  // 0x10FFFF) without any check: surrogates are encoded in three bytes like
  // other code points below 0x10000.
  void push_code_point_unchecked(u32 code_point) {
    if (code_point < 0x80) {
      bytes_.push(static_cast<u8>(code_point));
    } else if (code_point < 0x800) {
      const u8 b[] = {static_cast<u8>(0xC0 | (code_point >> 6)), static_cast<u8>(0x80 | (code_point & 0x3F))};
      bytes_.extend_from_slice(b);
    } else if (code_point < 0x10000) {
      const u8 b[] = {static_cast<u8>(0xE0 | (code_point >> 12)), static_cast<u8>(0x80 | ((code_point >> 6) & 0x3F)),
                      static_cast<u8>(0x80 | (code_point & 0x3F))};
      bytes_.extend_from_slice(b);
    } else {
      const u8 b[] = {static_cast<u8>(0xF0 | (code_point >> 18)), static_cast<u8>(0x80 | ((code_point >> 12) & 0x3F)),
                      static_cast<u8>(0x80 | ((code_point >> 6) & 0x3F)), static_cast<u8>(0x80 | (code_point & 0x3F))};
      bytes_.extend_from_slice(b);
    }
  }
  void push_str(vesh::str s) { bytes_.extend_from_slice(s.as_bytes()); }

  Wtf8 as_slice() const& { return Wtf8::from_bytes_unchecked(bytes_.as_slice()); }
  Wtf8 as_slice() && = delete;
  operator Wtf8() const& { return as_slice(); }
  operator Wtf8() && = delete;
  pilv::Vec<u8> into_bytes() && { return std::move(bytes_); }
  usize len() const { return bytes_.len(); }
  usize capacity() const { return bytes_.capacity(); }

  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return as_slice().display(f); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return as_slice().debug(f); }

 private:
  explicit Wtf8Buf(pilv::Vec<u8> bytes) : bytes_(std::move(bytes)) {}
  pilv::Vec<u8> bytes_;
};

}  // namespace nusk::sys_common::wtf8
