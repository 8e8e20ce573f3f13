// `Formatted` and `Part`: number text produced as a sign and a list of parts,
// written with `Formatter::pad_formatted_parts`.
//
//   Part parts[] = {Part::copy("1"), Part::zero(3)};
//   Formatted f{"-", parts};   // "-1000"
//   u8 out[8];
//   f.write(out);              // Some(5): "-1000" rendered into out
#pragma once

#include <type_traits>

#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace vesh::num::flt2dec {

class Part {
 public:
  enum class Kind : u8 { Zero, Num, Copy };

  // Uninitialised, for arrays that are filled before they are read: number
  // formatting makes one such array per value, and clearing it would cost
  // more than filling it.
  Part() = default;

  // n ASCII '0' characters.
  static constexpr Part zero(usize n) { return Part(Kind::Zero, n, 0, nullptr); }
  // The decimal digits of v (below 10,000), without leading zeros.
  static constexpr Part num(u16 v) { return Part(Kind::Num, 0, v, nullptr); }
  // A run of ASCII bytes, written unchanged.
  static Part copy(Slice<const u8> bytes) {
    return Part(Kind::Copy, bytes.len(), 0, reinterpret_cast<const char*>(bytes.as_ptr()));
  }
  static constexpr Part copy(str text) { return Part(Kind::Copy, text.len(), 0, text.data()); }

  constexpr Kind kind() const { return kind_; }
  constexpr usize zeros() const { return count_; }
  constexpr u16 value() const { return value_; }
  Slice<const u8> bytes() const { return Slice<const u8>(reinterpret_cast<const u8*>(bytes_), count_); }
  constexpr str text() const { return str(bytes_, count_); }

  // The byte length of this piece of text.
  constexpr usize len() const {
    switch (kind_) {
      case Kind::Zero:
      case Kind::Copy:
        return count_;
      case Kind::Num:
        return value_ < 10 ? 1 : value_ < 100 ? 2 : value_ < 1000 ? 3 : value_ < 10000 ? 4 : 5;
    }
    return 0;
  }

  // Renders this part at the start of `out`: its length, or None when it
  // does not fit.
  constexpr Option<usize> write(Slice<u8> out) const {
    usize n = len();
    if (out.len() < n) return None;
    u8* p = out.as_ptr();
    switch (kind_) {
      case Kind::Zero:
        if (n <= 32 || std::is_constant_evaluated()) {
          for (usize i = 0; i < n; ++i) p[i] = '0';
        } else {
          __builtin_memset(p, '0', n);
        }
        break;
      case Kind::Num: {
        u16 v = value_;
        for (usize i = n; i > 0; --i) {
          p[i - 1] = static_cast<u8>('0' + v % 10);
          v = static_cast<u16>(v / 10);
        }
        break;
      }
      case Kind::Copy: {
        // Parts are short: a plain loop beats a call to memcpy. The source
        // is read through a local pointer, as a store through `p` could
        // otherwise change `bytes_` for all the compiler knows.
        const char* src = bytes_;
        if (n <= 32 || std::is_constant_evaluated()) {
          for (usize i = 0; i < n; ++i) p[i] = static_cast<u8>(src[i]);
        } else {
          __builtin_memcpy(p, src, n);
        }
        break;
      }
    }
    return n;
  }

 private:
  constexpr Part(Kind kind, usize count, u16 value, const char* bytes)
      : kind_(kind), value_(value), count_(count), bytes_(bytes) {}

  Kind kind_;
  u16 value_;
  usize count_;
  const char* bytes_;
};

struct Formatted {
  str sign;
  Slice<const Part> parts;

  // The byte length of the sign and all parts.
  constexpr usize len() const {
    usize n = sign.len();
    for (const Part& p : parts) n += p.len();
    return n;
  }

  // Renders the sign and every part into `out`: the length written, or
  // None when it does not fit.
  constexpr Option<usize> write(Slice<u8> out) const {
    if (out.len() < sign.len()) return None;
    for (usize i = 0; i < sign.len(); ++i) out.as_ptr()[i] = static_cast<u8>(sign.data()[i]);
    usize written = sign.len();
    for (const Part& p : parts) {
      Option<usize> n = p.write(Slice<u8>(out.as_ptr() + written, out.len() - written));
      if (n.is_none()) return None;
      written += *n;
    }
    return written;
  }
};

}  // namespace vesh::num::flt2dec
