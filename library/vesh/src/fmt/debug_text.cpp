// Debug of text and characters: quoted, with the Debug escape of each
// character.

#include "vesh/char_/convert.hpp"
#include "vesh/char_/escape.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/str_/escape.hpp"
#include "vesh/str_/lossy.hpp"
#include "vesh/str_/validations.hpp"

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
    char32_t c = str_::validations::next_code_point(p, end);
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

Result debug_lossy(Slice<const u8> bytes, Formatter& f) {
  if (str_::validations::run_utf8_validation(bytes).is_ok())
    return debug_str(str::from_utf8_unchecked(bytes.as_ptr(), bytes.len()), f);
  return str_::lossy::Utf8Lossy::from_bytes(bytes).debug(f);
}

Result debug_char(char32_t c, Formatter& f) {
  if (!char_::convert::is_scalar_value(static_cast<u32>(c))) c = U'\uFFFD';
  if (f.write_char(U'\'').is_err()) return Err(Error{});
  char_::EscapeDebug esc = char_::escape_debug(c);
  while (auto e = esc.next())
    if (f.write_char(*e).is_err()) return Err(Error{});
  return f.write_char(U'\'');
}

}  // namespace vesh::fmt
