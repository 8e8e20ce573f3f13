// case find_latin1_constant anywhere: a_char_pattern_must_be_ascii_use_char32_t_for_a_character
// case split_utf8_lead_byte anywhere: a_char_pattern_must_be_ascii_use_char32_t_for_a_character
// case starts_with_high_byte anywhere: a_char_pattern_must_be_ascii_use_char32_t_for_a_character
// case computed_char: (is not a constant expression|call to consteval function)
// errors: 1
//
// g++ names the reason in the first error line; clang++ in the note after
// it ("call to consteval function ... is not a constant expression").
// A char constant of 0x80 or above is no character: as a search pattern it
// is rejected while compiling (a character is a char32_t, U'é'). A char
// computed in the call itself cannot be checked then; a variable is
// checked when the call runs.
#include "vesh/str.hpp"

using vesh::str;

#ifdef CASE_find_latin1_constant
auto f(str s) { return s.find('\xe9'); }
#endif
#ifdef CASE_split_utf8_lead_byte
auto f(str s) { return s.split('\xc3'); }
#endif
#ifdef CASE_starts_with_high_byte
bool f(str s) { return s.starts_with(static_cast<char>(0x80)); }
#endif
#ifdef CASE_computed_char
bool f(str s, int n) { return s.contains(static_cast<char>(n)); }
#endif
