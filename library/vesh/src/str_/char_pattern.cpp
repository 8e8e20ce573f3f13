// The panic of a plain char pattern that is not ASCII.

#include "vesh/panicking.hpp"
#include "vesh/str.hpp"

namespace vesh::str_::pattern {

void non_ascii_char_pattern(char c, panic::Location loc) {
  static constexpr char HEX[] = "0123456789abcdef";
  const u8 b = static_cast<u8>(c);
  // Spelled as the C++ literal of the byte, which is what the caller wrote
  // or computed.
  char message[] = "char pattern '\\x00' is not ASCII: search for a character as a char32_t (U'\\u{...}'), "
                   "for text as a str";
  char* hex = message + sizeof "char pattern '\\x" - 1;
  hex[0] = HEX[b >> 4];
  hex[1] = HEX[b & 0xF];
  panicking::panic(str(message, sizeof message - 1), loc);
}

}  // namespace vesh::str_::pattern
