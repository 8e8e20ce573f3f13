// Debug of text and characters: quoted, with the Debug escape of each
// character.

#include "vesh/char_/escape.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/str_/escape.hpp"

namespace vesh::fmt {

Result debug_str(str s, Formatter& f) {
  if (f.write_char(U'"').is_err()) return Err(Error{});
  const u8* base = s.as_ptr();
  const u8* p = base;
  const u8* end = base + s.len();
  // Start of the text not yet written: characters that stand for themselves
  // go out together in one write_str.
  usize from = 0;
  while (p != end) {
    usize at = static_cast<usize>(p - base);
    char32_t c = str_::detail::next_code_point(p);
    char_::EscapeDebug esc = char_::escape_debug(c);
    if (esc.len() == 1) continue;
    if (from < at && f.write_str(str(s.data() + from, at - from)).is_err()) return Err(Error{});
    while (auto e = esc.next())
      if (f.write_char(*e).is_err()) return Err(Error{});
    from = static_cast<usize>(p - base);
  }
  if (from < s.len() && f.write_str(str(s.data() + from, s.len() - from)).is_err()) return Err(Error{});
  return f.write_char(U'"');
}

Result debug_char(char32_t c, Formatter& f) {
  if (f.write_char(U'\'').is_err()) return Err(Error{});
  char_::EscapeDebug esc = char_::escape_debug(c);
  while (auto e = esc.next())
    if (f.write_char(*e).is_err()) return Err(Error{});
  return f.write_char(U'\'');
}

}  // namespace vesh::fmt
