// Debug of text and characters: quoted, with escapes.

#include "vesh/char_/encode.hpp"
#include "vesh/fmt/impls.hpp"

namespace vesh::fmt {

namespace {

// The escape of `c` inside quotes `quote`, or an empty result when the
// character stands for itself.
usize escape(char32_t c, char32_t quote, char* out) {
  u32 code = static_cast<u32>(c);
  switch (code) {
    case '\t':
      out[0] = '\\', out[1] = 't';
      return 2;
    case '\r':
      out[0] = '\\', out[1] = 'r';
      return 2;
    case '\n':
      out[0] = '\\', out[1] = 'n';
      return 2;
    case '\\':
      out[0] = '\\', out[1] = '\\';
      return 2;
    default:
      break;
  }
  if (c == quote) {
    out[0] = '\\', out[1] = static_cast<char>(code);
    return 2;
  }
  if (code < 0x20 || code == 0x7F) {
    static constexpr char HEX[] = "0123456789abcdef";
    usize n = 0;
    out[n++] = '\\', out[n++] = 'u', out[n++] = '{';
    if (code >= 0x10) out[n++] = HEX[code >> 4];
    out[n++] = HEX[code & 0xF];
    out[n++] = '}';
    return n;
  }
  return 0;
}

char32_t decode_at(const u8* p, usize& i) {
  u8 b = p[i];
  if (b < 0x80) {
    ++i;
    return b;
  }
  if (b < 0xE0) {
    char32_t c = (char32_t(b & 0x1F) << 6) | (p[i + 1] & 0x3F);
    i += 2;
    return c;
  }
  if (b < 0xF0) {
    char32_t c = (char32_t(b & 0x0F) << 12) | (char32_t(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
    i += 3;
    return c;
  }
  char32_t c = (char32_t(b & 0x07) << 18) | (char32_t(p[i + 1] & 0x3F) << 12) | (char32_t(p[i + 2] & 0x3F) << 6) |
               (p[i + 3] & 0x3F);
  i += 4;
  return c;
}

}  // namespace

Result debug_str(str s, Formatter& f) {
  if (f.write_char(U'"').is_err()) return Err(Error{});
  const u8* p = s.as_ptr();
  usize from = 0;
  usize i = 0;
  while (i < s.len()) {
    usize start = i;
    char32_t c = decode_at(p, i);
    char esc[12];
    usize n = escape(c, U'"', esc);
    if (n == 0) continue;
    // Runs that need no escape go out in one write.
    if (from < start && f.write_str(str(s.data() + from, start - from)).is_err()) return Err(Error{});
    if (f.write_str(str(esc, n)).is_err()) return Err(Error{});
    from = i;
  }
  if (from < s.len() && f.write_str(str(s.data() + from, s.len() - from)).is_err()) return Err(Error{});
  return f.write_char(U'"');
}

Result debug_char(char32_t c, Formatter& f) {
  if (f.write_char(U'\'').is_err()) return Err(Error{});
  char esc[12];
  usize n = escape(c, U'\'', esc);
  Result r = n == 0 ? f.write_char(c) : f.write_str(str(esc, n));
  if (r.is_err()) return r;
  return f.write_char(U'\'');
}

}  // namespace vesh::fmt
