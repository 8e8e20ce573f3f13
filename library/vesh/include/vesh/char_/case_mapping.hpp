// Case conversion of one character into one, two or three characters.
//
//   for (char32_t c : vesh::char_::to_uppercase(U'ß')) ...   // 'S', 'S'
//   vesh::char_::to_lowercase(U'İ').len();                    // 2: i, U+0307
//   vesh::char_::to_uppercase(U'ŉ');                          // ʼN when displayed
//
// The mappings are the unconditional full mappings: no final-sigma context
// and no language rules (text conversion applies the final sigma itself).
// The iterators have `next()`, the exact remaining `len()`, range-for and
// Display (writes what remains).
#pragma once

#include "vesh/char_/escape.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/unicode/conversions.hpp"

namespace vesh::char_ {

enum class CaseMappingKind : u8 { Zero, One, Two, Three };

// The characters of one mapping still to come: Three(a, b, c), Two(a, b),
// One(a) or Zero.
class CaseMappingIter {
 public:
  // Three when the third place is used, else Two when the second is, else
  // One: a character that maps to U+0000 (only U+0000 itself) still yields it.
  static constexpr CaseMappingIter new_(unicode::unicode_data::conversions::CaseChars chars) {
    CaseMappingKind kind = chars[2] != 0   ? CaseMappingKind::Three
                           : chars[1] != 0 ? CaseMappingKind::Two
                                           : CaseMappingKind::One;
    return CaseMappingIter(kind, chars);
  }

  constexpr Option<char32_t> next() {
    if (kind_ == CaseMappingKind::Zero) return None;
    char32_t first = chars_[0];
    chars_[0] = chars_[1];
    chars_[1] = chars_[2];
    chars_[2] = 0;
    kind_ = static_cast<CaseMappingKind>(static_cast<u8>(kind_) - 1);
    return first;
  }
  constexpr usize len() const { return static_cast<usize>(kind_); }
  constexpr CaseMappingKind kind() const { return kind_; }
  // The remaining characters, in order; len() of them are meaningful.
  constexpr char32_t operator[](usize i) const { return chars_[i]; }
  // The variant and its characters: "Two('s', 's')", "Zero".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

 private:
  constexpr CaseMappingIter(CaseMappingKind kind, unicode::unicode_data::conversions::CaseChars chars)
      : kind_(kind), chars_{chars[0], chars[1], chars[2]} {}
  CaseMappingKind kind_;
  char32_t chars_[3];
};

VORN_EXPORT fmt::Result debug_case_iterator(str name, const CaseMappingIter& inner, fmt::Formatter& f);

#define VORN_CASE_ITERATOR(Name)                                                             \
  class Name {                                                                               \
   public:                                                                                   \
    constexpr explicit Name(CaseMappingIter inner) : inner_(inner) {}                        \
    constexpr Option<char32_t> next() { return inner_.next(); }                              \
    constexpr usize len() const { return inner_.len(); }                                     \
    auto begin() { return iter::NextCursor<Name>(*this); }                                   \
    iter::End end() const { return {}; }                                                     \
    fmt::Result display(fmt::Formatter& f) const { return write_remaining(*this, f); }       \
    const CaseMappingIter& inner() const { return inner_; }                                  \
    fmt::Result debug(fmt::Formatter& f) const { return debug_case_iterator(#Name, inner_, f); } \
                                                                                             \
   private:                                                                                  \
    CaseMappingIter inner_;                                                                  \
  };

VORN_CASE_ITERATOR(ToLowercase)
VORN_CASE_ITERATOR(ToUppercase)

#undef VORN_CASE_ITERATOR

inline ToLowercase to_lowercase(char32_t c) {
  return ToLowercase(CaseMappingIter::new_(unicode::unicode_data::conversions::to_lower(c)));
}
inline ToUppercase to_uppercase(char32_t c) {
  return ToUppercase(CaseMappingIter::new_(unicode::unicode_data::conversions::to_upper(c)));
}

}  // namespace vesh::char_
