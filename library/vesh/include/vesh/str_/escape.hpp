// Escapes of whole text: the character escapes chained over every character.
//
//   vesh::str_::escape_default("tab\there");   // displays as tab\there
//   vesh::str_::escape_debug("e\u0301");       // displays as é: the mark stays
//   for (char32_t c : vesh::str_::escape_unicode("ab")) ...     // \u{61}\u{62}
//
// `escape_debug` gives the first character the Debug escape of a character;
// after it, combining marks (Grapheme_Extend) are escaped only when they are
// not printable, since there they attach to the character before them.
// `escape_default` and `escape_unicode` apply the character forms to every
// character. The iterators have `next()`, range-for and Display (writes what
// remains); they do not allocate.
#pragma once

#include "vesh/char_/escape.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"
#include "vesh/str_/validations.hpp"

namespace vesh::str_ {

namespace detail {

// The shared walk: `Escape` turns (character, is it the first) into a
// character escape iterator.
template <class Derived, class Inner>
class EscapeChars {
 public:
  explicit EscapeChars(str s) : p_(s.as_ptr()), end_(s.as_ptr() + s.len()), first_(true), inner_() {}

  Option<char32_t> next() {
    for (;;) {
      if (inner_.is_some())
        if (auto c = inner_->next()) return c;
      if (p_ == end_) return None;
      char32_t c = validations::next_code_point(p_, end_);
      inner_ = Derived::escape(c, first_);
      first_ = false;
    }
  }

  auto begin() { return ::vesh::iter::NextCursor<Derived>(static_cast<Derived&>(*this)); }
  ::vesh::iter::End end() const { return {}; }
  fmt::Result display(fmt::Formatter& f) const { return char_::write_remaining(static_cast<const Derived&>(*this), f); }

 private:
  const u8* p_;
  const u8* end_;
  bool first_;
  Option<Inner> inner_;
};

}  // namespace detail

namespace iter {

class EscapeDebug : public detail::EscapeChars<EscapeDebug, char_::EscapeDebug> {
 public:
  using EscapeChars::EscapeChars;
  static char_::EscapeDebug escape(char32_t c, bool first) { return char_::detail::escape_debug_ext(c, first); }
};

class EscapeDefault : public detail::EscapeChars<EscapeDefault, char_::EscapeDefault> {
 public:
  using EscapeChars::EscapeChars;
  static char_::EscapeDefault escape(char32_t c, bool) { return char_::escape_default(c); }
};

class EscapeUnicode : public detail::EscapeChars<EscapeUnicode, char_::EscapeUnicode> {
 public:
  using EscapeChars::EscapeChars;
  static char_::EscapeUnicode escape(char32_t c, bool) { return char_::escape_unicode(c); }
};

}  // namespace iter

inline iter::EscapeDebug escape_debug(str s) { return iter::EscapeDebug(s); }
inline iter::EscapeDefault escape_default(str s) { return iter::EscapeDefault(s); }
inline iter::EscapeUnicode escape_unicode(str s) { return iter::EscapeUnicode(s); }

}  // namespace vesh::str_
