/*
 * Reads the small pieces of the version-0 grammar, each method moving one shared position forward
 * over the text. The number readers build on each other: a tagged number and a back-reference both
 * go through integer_62. Identifiers are returned as pieces of the mangled text, with Punycode
 * split but not decoded. A failed read does not restore the position, so a caller cannot simply
 * try another reading from there.
 */
#include "demangle/v0/parser.hpp"

namespace demangle::v0 {

using vesh::None;
using vesh::Option;
using vesh::str;
using vesh::u64;
using vesh::u8;
using vesh::usize;

Option<u8> Parser::take() {
  if (position_ >= text_.len()) return None;
  return static_cast<u8>(text_.data()[position_++]);
}

Option<u8> Parser::peek() const {
  if (position_ >= text_.len()) return None;
  return static_cast<u8>(text_.data()[position_]);
}

bool Parser::accept(u8 b) {
  if (position_ < text_.len() && static_cast<u8>(text_.data()[position_]) == b) {
    ++position_;
    return true;
  }
  return false;
}

Option<u64> Parser::integer_62() {
  if (accept('_')) return u64{0};
  // "_" alone is 0, "0_" is 1, "Z_" is 61 + 1 = 62 and "10_" is 62 + 1 = 63.
  u64 x = 0;
  for (;;) {
    auto c = take();
    if (c.is_none()) return None;
    if (*c == '_') break;
    u64 digit;
    if (*c >= '0' && *c <= '9') {
      digit = *c - '0';
    } else if (*c >= 'a' && *c <= 'z') {
      digit = 10 + (*c - 'a');
    } else if (*c >= 'A' && *c <= 'Z') {
      digit = 36 + (*c - 'A');
    } else {
      return None;
    }
    if (__builtin_mul_overflow(x, 62, &x) || __builtin_add_overflow(x, digit, &x)) return None;
  }
  if (__builtin_add_overflow(x, 1, &x)) return None;
  return x;
}

Option<u64> Parser::tagged_integer_62(u8 tag) {
  if (!accept(tag)) return u64{0};
  auto x = integer_62();
  // One more would wrap to 0, which stands for an absent tag. With tag "s", no tag gives 0, "s_"
  // gives 1 and "s0_" gives 2.
  if (x.is_none() || *x == vesh::USIZE_MAX) return None;
  return *x + 1;
}

Option<u8> Parser::namespace_() {
  auto c = take();
  if (c.is_none()) return None;
  if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z')) return c;
  return None;
}

Option<Parser> Parser::backref() {
  // The "B" must be the byte just taken; `start` is its index. The target has to lie before it,
  // yet reading on from there can reach the same "B" again, so following references needs a bound
  // of its own.
  usize start = position_ - 1;
  auto i = integer_62();
  if (i.is_none() || *i >= start) return None;
  return Parser(text_, static_cast<usize>(*i));
}

Option<str> Parser::hex_nibbles() {
  usize start = position_;
  for (;;) {
    auto c = take();
    if (c.is_none()) return None;
    if (*c == '_') break;
    if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f'))) return None;
  }
  // The position is already past the "_", hence the minus one. No digits at all gives an empty
  // text, not None.
  return str(text_.data() + start, position_ - 1 - start);
}

Option<Ident> Parser::ident() {
  bool punycode = accept('u');
  auto first = take();
  if (first.is_none() || *first < '0' || *first > '9') return None;
  u64 len = *first - '0';
  // A leading zero is the whole length: "0" names an empty identifier.
  if (len != 0) {
    while (auto d = peek()) {
      if (*d < '0' || *d > '9') break;
      if (__builtin_mul_overflow(len, 10, &len) || __builtin_add_overflow(len, *d - '0', &len)) return None;
      ++position_;
    }
  }
  // The separator keeps a text that starts with a digit or "_" apart from its length: "2_1a" is
  // "1a" and "2__a" is "_a".
  accept('_');
  if (len > text_.len() - position_) return None;
  str text(text_.data() + position_, static_cast<usize>(len));
  position_ += static_cast<usize>(len);
  if (!punycode) return Ident{text, str()};
  // The last "_" is the delimiter, since the plain part may hold others. "u9bcher_kva" splits into
  // "bcher" and "kva"; without any "_" the whole text is encoded.
  usize split = text.len();
  while (split > 0 && text.data()[split - 1] != '_') --split;
  Ident ident = split == 0 ? Ident{str(), text}
                           : Ident{str(text.data(), split - 1), str(text.data() + split, text.len() - split)};
  // Ident takes an empty encoded part to mean plain text, so Punycode without one cannot be
  // represented.
  if (ident.encoded_part.is_empty()) return None;
  return ident;
}

Option<str> basic_type(u8 tag) {
  switch (tag) {
    case 'a': return str("i8");
    case 'b': return str("bool");
    case 'c': return str("char");
    case 'd': return str("f64");
    case 'e': return str("str");
    case 'f': return str("f32");
    case 'h': return str("u8");
    case 'i': return str("isize");
    case 'j': return str("usize");
    case 'l': return str("i32");
    case 'm': return str("u32");
    case 'n': return str("i128");
    case 'o': return str("u128");
    case 'p': return str("_");
    case 's': return str("i16");
    case 't': return str("u16");
    case 'u': return str("()");
    case 'v': return str("...");
    case 'x': return str("i64");
    case 'y': return str("u64");
    case 'z': return str("!");
    // The unassigned lower-case letters g, k, q, r and w end here, as do upper-case tags.
    default: return None;
  }
}

}  // namespace demangle::v0
