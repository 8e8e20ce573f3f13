// Lossy chunking: the validation walk of from_utf8, except that a failed
// sequence ends a chunk instead of the walk, and a byte beyond the end reads
// as 0, which fails every continuation test.

#include "vesh/str_/lossy.hpp"

#include "vesh/char_/escape.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/str_/validations.hpp"

namespace vesh::str_::lossy {

Option<Utf8LossyChunk> Utf8LossyChunksIter::next() {
  const u8* p = source_.as_ptr();
  const usize len = source_.len();
  if (len == 0) return None;

  auto at = [&](usize i) -> u8 { return i < len ? p[i] : 0; };
  auto cont = [](u8 b) { return (b & 0xC0) == 0x80; };

  usize i = 0;
  usize valid_up_to = 0;
  // The chunk ends with the broken bytes [valid_up_to, i).
  while (i < len) {
    u8 byte = p[i];
    ++i;
    if (byte >= 0x80) {
      usize w = validations::UTF8_CHAR_WIDTH[byte];
      bool ok = true;
      if (w == 2) {
        if (!cont(at(i))) ok = false;
        else ++i;
      } else if (w == 3) {
        u8 s = at(i);
        bool second = byte == 0xE0 ? (s >= 0xA0 && s <= 0xBF) : byte == 0xED ? (s >= 0x80 && s <= 0x9F) : cont(s);
        if (!second) ok = false;
        else if (++i, !cont(at(i))) ok = false;
        else ++i;
      } else if (w == 4) {
        u8 s = at(i);
        bool second = byte == 0xF0 ? (s >= 0x90 && s <= 0xBF) : byte == 0xF4 ? (s >= 0x80 && s <= 0x8F) : cont(s);
        if (!second) ok = false;
        else if (++i, !cont(at(i))) ok = false;
        else if (++i, !cont(at(i))) ok = false;
        else ++i;
      } else {
        ok = false;
      }
      if (!ok) {
        // A sequence cut off by the end has all its bytes in `broken`.
        if (i > len) i = len;
        Utf8LossyChunk chunk{str::from_utf8_unchecked(p, valid_up_to),
                             Slice<const u8>(p + valid_up_to, i - valid_up_to)};
        source_ = Slice<const u8>(p + i, len - i);
        return chunk;
      }
    }
    valid_up_to = i;
  }
  source_ = Slice<const u8>(p + len, 0);
  return Utf8LossyChunk{str::from_utf8_unchecked(p, len), Slice<const u8>(p + len, 0)};
}

fmt::Result Utf8Lossy::display(fmt::Formatter& f) const {
  if (bytes_.is_empty()) return f.pad("");
  Utf8LossyChunksIter it(bytes_);
  for (;;) {
    Option<Utf8LossyChunk> chunk = it.next();
    if (chunk.is_none()) return Ok();
    // Valid text as a whole pads like any string.
    if (chunk->valid.len() == bytes_.len()) return f.pad(chunk->valid);
    if (f.write_str(chunk->valid).is_err()) return Err(fmt::Error{});
    if (!chunk->broken.is_empty() && f.write_char(U'\uFFFD').is_err()) return Err(fmt::Error{});
  }
}

fmt::Result Utf8LossyChunk::debug(fmt::Formatter& f) const {
  return f.debug_struct("Utf8LossyChunk").field("valid", valid).field("broken", broken).finish();
}

fmt::Result Utf8Lossy::debug(fmt::Formatter& f) const {
  VORN_TRY(f.write_char(U'"'));
  for (Utf8LossyChunk chunk : chunks()) {
    const char* text = chunk.valid.data();
    const u8* const first = chunk.valid.as_ptr();
    const u8* const last = first + chunk.valid.len();
    const u8* p = first;
    usize from = 0;
    while (p < last) {
      usize start = static_cast<usize>(p - first);
      char32_t c = validations::next_code_point(p, last);
      usize i = static_cast<usize>(p - first);
      char_::EscapeDebug escape = char_::escape_debug(c);
      if (escape.len() == 1) continue;
      // Runs that need no escape go out in one write.
      if (from < start) VORN_TRY(f.write_str(str(text + from, start - from)));
      VORN_TRY(fmt::format_with<fmt::Display>(escape, f));
      from = i;
    }
    if (from < chunk.valid.len()) VORN_TRY(f.write_str(str(text + from, chunk.valid.len() - from)));
    static constexpr char HEX[] = "0123456789abcdef";
    for (u8 b : chunk.broken) {
      const char escaped[4] = {'\\', 'x', HEX[b >> 4], HEX[b & 0xF]};
      VORN_TRY(f.write_str(str(escaped, 4)));
    }
  }
  return f.write_char(U'"');
}

}  // namespace vesh::str_::lossy
