// The escape of one byte as ASCII text.
//
//   vesh::ascii::escape_default('\n');   // "\n" (backslash, n)
//   vesh::ascii::escape_default(0x9F);   // "\x9f"
//   for (vesh::u8 b : vesh::ascii::escape_default('"')) ...   // '\\', '"'
//
// Tab, carriage return and line feed become "\t", "\r", "\n"; the quotes and
// the backslash get a backslash; the rest of U+0020 to U+007E stays; every
// other byte becomes "\x" and two lowercase hexadecimal digits. The iterator
// yields bytes, knows its exact remaining `len()`, works in range-for and has
// Display (writes what remains).
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace vesh::ascii {

class EscapeDefault {
 public:
  constexpr explicit EscapeDefault(u8 b) : data{0, 0, 0, 0}, start(0), end_(0) {
    constexpr char HEX[] = "0123456789abcdef";
    auto put = [&](u8 v) { data[end_++] = v; };
    switch (b) {
      case '\t':
        put('\\'), put('t');
        break;
      case '\r':
        put('\\'), put('r');
        break;
      case '\n':
        put('\\'), put('n');
        break;
      case '\\':
      case '\'':
      case '"':
        put('\\'), put(b);
        break;
      default:
        if (b >= 0x20 && b <= 0x7E) {
          put(b);
        } else {
          put('\\'), put('x'), put(static_cast<u8>(HEX[b >> 4])), put(static_cast<u8>(HEX[b & 0xF]));
        }
    }
  }

  constexpr Option<u8> next() {
    if (start == end_) return None;
    return data[start++];
  }
  constexpr usize len() const { return static_cast<usize>(end_ - start); }

  auto begin() { return iter::NextCursor<EscapeDefault>(*this); }
  iter::End end() const { return {}; }
  // The remaining bytes are ASCII, so they are text as they are.
  fmt::Result display(fmt::Formatter& f) const {
    return f.write_str(str(reinterpret_cast<const char*>(data + start), len()));
  }

  // The escape's bytes and the range [start, end) of them still to come.
  u8 data[4];
  u8 start;
  u8 end_;
};

constexpr EscapeDefault escape_default(u8 b) { return EscapeDefault(b); }

}  // namespace vesh::ascii
