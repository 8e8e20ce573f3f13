// The radix descriptors `Binary`, `Octal`, `LowerHex`, `UpperHex` and their
// common operations in `GenericRadix`: `digit` (a digit value to its
// character) and `fmt_int` (the digits of an integer through `pad_integral`).
//
//   vesh::fmt::num::LowerHex::digit(11);                 // 'b'
//   vesh::fmt::num::LowerHex::fmt_int(vesh::i8(-1), f);  // "ff", "0xff" under alternate
//
// A value prints as its bit pattern in the unsigned type of the same width,
// so a negative value never gets a '-'. The prefix is written only under
// `alternate`; uppercase hexadecimal keeps the lowercase prefix "0x".
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num/digits.hpp"
#include "vesh/fmt/num/int.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace vesh::fmt::num {

// Names a descriptor across the boundary of the shared object.
enum class Radix : u8 { Binary, Octal, LowerHex, UpperHex };

// The digits of `bits` in `radix`, written through `pad_integral(true, prefix, digits)`.
// Values of 64 bits and less come zero-extended: the digits are the same.
VORN_EXPORT Result fmt_radix_u64(u64 bits, Radix radix, Formatter& f);
VORN_EXPORT Result fmt_radix_u128(u128 bits, Radix radix, Formatter& f);

// "number not in the range 0..={max}: {x}".
[[noreturn]] VORN_EXPORT VORN_COLD void digit_out_of_range(u8 max, u8 x,
                                                           panic::Location loc = panic::Location::caller());

// The operations every descriptor shares; R supplies BASE, PREFIX, RADIX and
// the mapping `digit_char` of a value below BASE.
template <class R>
struct GenericRadix {
  // The character of digit value x; panics when x is not below the base.
  static constexpr u8 digit(u8 x) {
    if (VORN_UNLIKELY(x >= R::BASE)) digit_out_of_range(static_cast<u8>(R::BASE - 1), x);
    return R::digit_char(x);
  }

  template <Integer T>
  VORN_INLINE static Result fmt_int(T value, Formatter& f) {
    Unsigned<T> bits = static_cast<Unsigned<T>>(value);
    if constexpr (R::BASE == 16 && sizeof(T) <= 8) {
      // Hexadecimal is common enough to be made in place.
      char buf[digits::HEX_MAX_64];
      char* end = buf + sizeof buf;
      char* start = digits::hex(static_cast<u64>(bits), end, R::LETTER);
      return f.pad_integral(true, R::PREFIX, str(start, static_cast<usize>(end - start)));
    } else if constexpr (sizeof(T) == 16) {
      return fmt_radix_u128(bits, R::RADIX, f);
    } else {
      return fmt_radix_u64(bits, R::RADIX, f);
    }
  }
};

struct Binary : GenericRadix<Binary> {
  static constexpr Radix RADIX = Radix::Binary;
  static constexpr u8 BASE = 2;
  static constexpr str PREFIX{"0b", 2};
  static constexpr u8 digit_char(u8 x) { return static_cast<u8>('0' + x); }
};

struct Octal : GenericRadix<Octal> {
  static constexpr Radix RADIX = Radix::Octal;
  static constexpr u8 BASE = 8;
  static constexpr str PREFIX{"0o", 2};
  static constexpr u8 digit_char(u8 x) { return static_cast<u8>('0' + x); }
};

struct LowerHex : GenericRadix<LowerHex> {
  static constexpr Radix RADIX = Radix::LowerHex;
  static constexpr u8 BASE = 16;
  static constexpr str PREFIX{"0x", 2};
  static constexpr char LETTER = 'a';
  static constexpr u8 digit_char(u8 x) { return static_cast<u8>(x < 10 ? '0' + x : LETTER + (x - 10)); }
};

struct UpperHex : GenericRadix<UpperHex> {
  static constexpr Radix RADIX = Radix::UpperHex;
  static constexpr u8 BASE = 16;
  static constexpr str PREFIX{"0x", 2};
  static constexpr char LETTER = 'A';
  static constexpr u8 digit_char(u8 x) { return static_cast<u8>(x < 10 ? '0' + x : LETTER + (x - 10)); }
};

}  // namespace vesh::fmt::num
