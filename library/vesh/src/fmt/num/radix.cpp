// Binary, octal and hexadecimal digits, generic over the descriptor and the
// unsigned width; every base is a power of two, so the divisions are shifts.
// Hexadecimal takes eight digits at a time.

#include "vesh/fmt/num/radix.hpp"

#include "vesh/fmt/num.hpp"
#include "vesh/panicking.hpp"

namespace vesh::fmt::num {

namespace {

template <class R, class U>
VORN_INLINE Result fmt_int_bits(U x, Formatter& f) {
  if constexpr (R::BASE == 16) {
    // The same loop as the inline path of GenericRadix::fmt_int.
    char buf[digits::HEX_MAX_128];
    char* end = buf + sizeof buf;
    char* start = digits::hex(x, end, R::LETTER);
    return f.pad_integral(true, R::PREFIX, str(start, static_cast<usize>(end - start)));
  } else {
    using I = Int<U>;
    // 128 bytes hold the 128 binary digits of a 128-bit value.
    char buf[128];
    usize pos = sizeof buf;
    const U base = I::from_u8(R::BASE);
    do {
      buf[--pos] = static_cast<char>(R::digit(I::to_u8(I::rem(x, base))));
      x = I::div(x, base);
    } while (x != I::zero());
    return f.pad_integral(true, R::PREFIX, str(buf + pos, sizeof buf - pos));
  }
}

template <class U>
Result fmt_radix(U bits, Radix radix, Formatter& f) {
  switch (radix) {
    case Radix::Binary:
      return fmt_int_bits<Binary>(bits, f);
    case Radix::Octal:
      return fmt_int_bits<Octal>(bits, f);
    case Radix::LowerHex:
      return fmt_int_bits<LowerHex>(bits, f);
    case Radix::UpperHex:
      break;
  }
  return fmt_int_bits<UpperHex>(bits, f);
}

}  // namespace

Result fmt_radix_u64(u64 bits, Radix radix, Formatter& f) { return fmt_radix(bits, radix, f); }

Result fmt_radix_u128(u128 bits, Radix radix, Formatter& f) { return fmt_radix(bits, radix, f); }

void digit_out_of_range(u8 max, u8 x, panic::Location loc) {
  const str pieces[] = {"number not in the range 0..=", ": "};
  const ArgumentV1 args[] = {argument<Display>(max), argument<Display>(x)};
  panicking::panic_fmt(Arguments(pieces, args), loc);
}

}  // namespace vesh::fmt::num
