// case unmatched_open_brace: format string error: '.' without its '.'
// case unmatched_close_brace: format string error: a single '.' in text
// case invalid_placeholder: format string error: unexpected character in a placeholder
// case doubled_alignment: format string error: unknown trait
// case unknown_trait: format string error: unknown trait
// case missing_precision: format string error: '[.]' must be followed by a number
// case named_argument: format string error: named arguments are not supported
// case number_too_large: format string error: an index or count does not fit usize
// case invalid_utf8: format string error: the text is not valid UTF-8
// case in_function_template: format string error: unexpected character in a placeholder
// case in_assert_message: format string error: a single '.' in text
// errors: 1
//
// A malformed format string is one error, whatever else the call does
// with it: the arguments are not checked against a string that did not
// parse.
#include "test_common.hpp"
#include "vesh/assert.hpp"

#ifdef CASE_unmatched_open_brace
void f(Sink& s) { (void)vesh::fmt::write(s, "value: {"_f, 1); }
#endif
#ifdef CASE_unmatched_close_brace
auto& fs = "value: }"_f;
#endif
#ifdef CASE_invalid_placeholder
void f(Sink& s) { (void)vesh::fmt::write(s, "{:>>>}"_f, 1, 2, 3); }
#endif
#ifdef CASE_doubled_alignment
void f(Sink& s) { (void)vesh::fmt::write(s, "{:>>8d}"_f, 1); }
#endif
#ifdef CASE_unknown_trait
auto& fs = "{:q}"_f;
#endif
#ifdef CASE_missing_precision
auto& fs = "{:.}"_f;
#endif
#ifdef CASE_named_argument
void f(Sink& s) { (void)vesh::fmt::write(s, "{name}"_f); }
#endif
#ifdef CASE_number_too_large
auto& fs = "{:99999999999999999999}"_f;
#endif
#ifdef CASE_invalid_utf8
auto& fs = "\xff{}"_f;
#endif
#ifdef CASE_in_function_template
template <class T>
void show(Sink& s, const T& v) {
  (void)vesh::fmt::write(s, "{:++}"_f, v);
}
void f(Sink& s) { show(s, 1); }
#endif
#ifdef CASE_in_assert_message
void f(bool ok) { VORN_ASSERT(ok, "bad }"_f); }
#endif
