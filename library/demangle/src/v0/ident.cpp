/*
 * Shows an identifier, decoding Punycode into a fixed array on the stack. The plain characters go
 * in first, then each encoded delta yields one more character and the place to insert it. Nothing
 * is written until the whole decoding has succeeded, so a failure can still fall back to the raw
 * form.
 */
#include "vesh/char_/convert.hpp"
#include "demangle/v0/parser.hpp"

namespace demangle::v0 {

using vesh::str;
using vesh::u32;
using vesh::u8;
using vesh::usize;
namespace fmt = vesh::fmt;

namespace {

// RFC 3492 with the parameters of the mangling.
constexpr u32 BASE = 36, T_MIN = 1, T_MAX = 26, SKEW = 38, DAMP = 700, INITIAL_BIAS = 72, INITIAL_N = 0x80;

u32 adapt(u32 delta, u32 points, bool first) {
  delta = first ? delta / DAMP : delta / 2;
  delta += delta / points;
  u32 k = 0;
  while (delta > ((BASE - T_MIN) * T_MAX) / 2) {
    delta /= BASE - T_MIN;
    k += BASE;
  }
  return k + (BASE - T_MIN + 1) * delta / (delta + SKEW);
}

// Decodes into `out`; the count of characters, or 0 on failure (an
// encoded part is never empty, so a success always yields characters).
usize decode(const Ident& ident, char32_t (&out)[Ident::MAX_DECODED]) {
  usize len = 0;
  for (u8 c : ident.plain_part) {
    if (len == Ident::MAX_DECODED) return 0;
    out[len++] = c;
  }
  // For plain "bcher" and encoded "kva" the digits 10, 21 and 0 have weights 1, 35 and 1225, so
  // `i` becomes 745. With six places, 745 / 6 = 124 raises `n` to 252 (ü), and 745 % 6 = 1 is its
  // index: "bücher".
  u32 n = INITIAL_N, i = 0, bias = INITIAL_BIAS;
  const u8* p = ident.encoded_part.begin();
  const u8* end = ident.encoded_part.end();
  while (p != end) {
    u32 old_i = i, w = 1;
    for (u32 k = BASE;; k += BASE) {
      if (p == end) return 0;
      u8 c = *p++;
      u32 digit;
      if (c >= 'a' && c <= 'z') {
        digit = c - 'a';
      } else if (c >= '0' && c <= '9') {
        digit = 26 + (c - '0');
      } else {
        return 0;
      }
      u32 step;
      if (__builtin_mul_overflow(digit, w, &step) || __builtin_add_overflow(i, step, &i)) return 0;
      u32 t = k <= bias ? T_MIN : k >= bias + T_MAX ? T_MAX : k - bias;
      if (digit < t) break;
      if (__builtin_mul_overflow(w, BASE - t, &w)) return 0;
    }
    u32 points = static_cast<u32>(len) + 1;
    // `i` is at least 1 after an insertion, so `old_i == 0` holds for the first delta only.
    bias = adapt(i - old_i, points, old_i == 0);
    if (__builtin_add_overflow(n, i / points, &n)) return 0;
    i %= points;
    auto c = vesh::char_::from_u32(n);
    if (c.is_none() || len == Ident::MAX_DECODED) return 0;
    // Moves the tail up from its end, so no character is overwritten before it is copied.
    for (usize j = len; j > i; --j) out[j] = out[j - 1];
    out[i] = *c;
    ++len;
    ++i;
  }
  return len;
}

}  // namespace

fmt::Result Ident::display(fmt::Formatter& f) const {
  if (encoded_part.is_empty()) return f.write_str(plain_part);
  char32_t chars[MAX_DECODED];
  usize len = decode(*this, chars);
  if (len != 0) {
    for (usize j = 0; j < len; ++j) VORN_TRY(f.write_char(chars[j]));
    return vesh::Ok();
  }
  VORN_TRY(f.write_str("punycode{"));
  if (!plain_part.is_empty()) {
    VORN_TRY(f.write_str(plain_part));
    VORN_TRY(f.write_str("-"));
  }
  VORN_TRY(f.write_str(encoded_part));
  return f.write_str("}");
}

}  // namespace demangle::v0
