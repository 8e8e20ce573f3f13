// The primitives of the version-0 grammar: `Parser` reads numbers,
// identifiers and back-references from a mangled name at a position.
//
//   demangle::v0::Parser p("s0_3foo");
//   p.disambiguator();   // Some(2): tag "s", base-62 "0_" is 1, plus one
//   p.ident();           // Some(Ident{"foo", ""})
//
// Every operation returns None on malformed input and leaves the position
// somewhere inside the text; callers give up on the name then.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace demangle::v0 {

// An identifier: plain text, or Punycode (RFC 3492 with "_" as the
// delimiter) whose basic code points are `plain_part` and whose encoded
// deltas are `encoded_part`.
struct VORN_EXPORT Ident {
  vesh::str plain_part;
  vesh::str encoded_part;

  bool is_empty() const { return plain_part.is_empty() && encoded_part.is_empty(); }

  // Plain text as it is; Punycode decoded, or, when it does not decode into
  // at most `MAX_DECODED` characters, "punycode{plain-encoded}".
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const;

  static constexpr vesh::usize MAX_DECODED = 128;
};

class VORN_EXPORT Parser {
 public:
  explicit Parser(vesh::str text, vesh::usize position = 0) : text_(text), position_(position) {}

  vesh::str text() const { return text_; }
  // The byte index of the next character.
  vesh::usize position() const { return position_; }
  bool at_end() const { return position_ >= text_.len(); }

  // The next byte, consumed.
  vesh::Option<vesh::u8> take();
  // The next byte, not consumed.
  vesh::Option<vesh::u8> peek() const;
  // Consumes `b` if it comes next.
  bool accept(vesh::u8 b);
  // Steps back over the byte just taken.
  void back() { --position_; }

  // "_" is 0; otherwise base-62 digits (0-9, a-z, A-Z) up to "_", plus one.
  vesh::Option<vesh::u64> integer_62();
  // 0 when `tag` does not come next, else the base-62 number after it plus
  // one.
  vesh::Option<vesh::u64> tagged_integer_62(vesh::u8 tag);
  vesh::Option<vesh::u64> disambiguator() { return tagged_integer_62('s'); }
  // An upper-case letter (a special namespace, kept) or a lower-case one
  // (unspecified).
  vesh::Option<vesh::u8> namespace_();
  // After a "B": a parser at the earlier position the back-reference names.
  vesh::Option<Parser> backref();
  // Lower-case hexadecimal digits up to "_", without it.
  vesh::Option<vesh::str> hex_nibbles();
  // An optional "u" (Punycode), a decimal length, an optional "_", then
  // that many bytes.
  vesh::Option<Ident> ident();

 private:
  vesh::str text_;
  vesh::usize position_;
};

// The name of a basic type by its tag ("a" is i8, "u" is (), ...), or None.
VORN_EXPORT vesh::Option<vesh::str> basic_type(vesh::u8 tag);

}  // namespace demangle::v0
