// Display and Debug of DecodeUtf16Error.

#include "vesh/char_/decode.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"

namespace vesh::char_::decode {

// Display builds its message in a stack buffer, prefix first and then the code unit in lowercase
// hex, and pads it as one string; Debug passes the code to the struct builder.
fmt::Result DecodeUtf16Error::display(fmt::Formatter& f) const {
  static constexpr char HEX[] = "0123456789abcdef";
  char text[32] = "unpaired surrogate found: ";
  // Length of the prefix; at most four digits follow, ending at 30 of 32 bytes.
  usize n = 26;
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    u32 digit = (code_ >> shift) & 0xF;
    // Drops leading zeros but keeps the last digit: 0xD800 gives "d800", 0 gives "0".
    if (digit != 0 || started || shift == 0) {
      text[n++] = HEX[digit];
      started = true;
    }
  }
  return f.pad(str(text, n));
}

fmt::Result DecodeUtf16Error::debug(fmt::Formatter& f) const {
  return f.debug_struct("DecodeUtf16Error").field("code", code_).finish();
}

}  // namespace vesh::char_::decode
