// Display and Debug of DecodeUtf16Error.

#include "vesh/char_/decode.hpp"

#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"

namespace vesh::char_::decode {

fmt::Result DecodeUtf16Error::display(fmt::Formatter& f) const {
  static constexpr char HEX[] = "0123456789abcdef";
  char text[32] = "unpaired surrogate found: ";
  usize n = 26;
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    u32 digit = (code_ >> shift) & 0xF;
    if (digit != 0 || started || shift == 0) {
      text[n++] = HEX[digit];
      started = true;
    }
  }
  return f.pad(str(text, n));
}

fmt::Result DecodeUtf16Error::debug(fmt::Formatter& f) const {
  char text[48] = "DecodeUtf16Error { code: ";
  usize n = 25;
  char digits[5];
  usize d = 0;
  u32 v = code_;
  do digits[d++] = static_cast<char>('0' + v % 10);
  while ((v /= 10) != 0);
  while (d > 0) text[n++] = digits[--d];
  text[n++] = ' ';
  text[n++] = '}';
  return f.write_str(str(text, n));
}

}  // namespace vesh::char_::decode
