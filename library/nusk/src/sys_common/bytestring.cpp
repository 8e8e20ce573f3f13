// The quoted Debug form of byte strings.

#include "nusk/sys_common/bytestring.hpp"

#include "vesh/char_/escape.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/result.hpp"
#include "vesh/str.hpp"
#include "vesh/str_/lossy.hpp"
#include "vesh/str_/validations.hpp"

namespace nusk::sys_common::bytestring {

// Writes a byte string in double quotes, with character escapes for valid UTF-8 and \xNN for the
// other bytes. The lossy decoder yields chunks, a valid run followed by its broken bytes, so the
// output keeps the input's order. Empty input gives just the two quotes, and a failed write
// returns at once.
vesh::fmt::Result debug_fmt_bytestring(vesh::Slice<const vesh::u8> bytes, vesh::fmt::Formatter& f) {
  using vesh::usize;
  VORN_TRY(f.write_char(U'"'));
  for (vesh::str_::lossy::Utf8LossyChunk chunk : vesh::str_::lossy::Utf8Lossy::from_bytes(bytes).chunks()) {
    const vesh::u8* const first = chunk.valid.as_ptr();
    const vesh::u8* const last = first + chunk.valid.len();
    const vesh::u8* p = first;
    usize from = 0;
    while (p < last) {
      usize start = static_cast<usize>(p - first);
      char32_t c = vesh::str_::validations::next_code_point(p, last);
      vesh::char_::EscapeDebug escape = vesh::char_::escape_debug(c);
      // A length of 1 means the character stands for itself, so it stays in the pending run that
      // starts at from.
      if (escape.len() == 1) continue;
      // Runs that need no escape go out in one write.
      if (from < start) VORN_TRY(f.write_str(vesh::str(chunk.valid.data() + from, start - from)));
      VORN_TRY(vesh::char_::write_remaining(escape, f));
      from = static_cast<usize>(p - first);
    }
    if (from < chunk.valid.len()) VORN_TRY(f.write_str(vesh::str(chunk.valid.data() + from, chunk.valid.len() - from)));
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (vesh::u8 b : chunk.broken) {
      // The high nibble gives the first digit and the low one the second: 0xC3 becomes \xC3.
      const char escaped[4] = {'\\', 'x', HEX[b >> 4], HEX[b & 0xF]};
      VORN_TRY(f.write_str(vesh::str(escaped, 4)));
    }
  }
  return f.write_char(U'"');
}

}  // namespace nusk::sys_common::bytestring
