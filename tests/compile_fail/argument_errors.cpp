// case missing_display: argument<1, std::vector<int> ?>::does_not_implement<vesh::fmt::Display>
// case missing_display_in_request: argument<0, NoTraits>::does_not_implement<vesh::fmt::Display>
// case missing_lower_hex: argument<0, OnlyDisplay>::does_not_implement<vesh::fmt::LowerHex>
// case missing_debug_in_template: argument<0, NoTraits>::does_not_implement<vesh::fmt::Debug>
// case signed_count: argument<1, int>::is_not_an_unsigned_count
// case bool_count: argument<0, bool>::is_not_an_unsigned_count
// case too_few_arguments: format string needs more arguments than were given
// case precision_needs_an_argument: format string needs more arguments than were given
// case too_many_arguments: format argument never used by the format string
// case unused_argument_of_plain_text: format argument never used by the format string
// case bad_index: format string names an argument index beyond the arguments given
// errors: 1
//
// An argument that does not fit its placeholder is one error whose first
// line names the argument's index (from 0, as in "{1}"), its type and what
// it lacks.
#include <vector>

#include "test_common.hpp"

struct NoTraits {};
struct OnlyDisplay {
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad("x"); }
};

#ifdef CASE_missing_display
void f(Sink& s) { (void)vesh::fmt::write(s, "{} {}"_f, 1, std::vector<int>{1}); }
#endif
#ifdef CASE_missing_display_in_request
void f(vesh::fmt::WriteRef s) { (void)vesh::fmt::write(s, vesh::fmt::format_args("{}"_f, NoTraits{})); }
#endif
#ifdef CASE_missing_lower_hex
void f(Sink& s) { (void)vesh::fmt::write(s, "{:x}"_f, OnlyDisplay{}); }
#endif
#ifdef CASE_missing_debug_in_template
template <class T>
void show(Sink& s, const T& v) {
  (void)vesh::fmt::write(s, "{:?}"_f, v);
}
void f(Sink& s) { show(s, NoTraits{}); }
#endif
#ifdef CASE_signed_count
void f(Sink& s) { (void)vesh::fmt::write(s, "{:1$}"_f, "x", -4); }
#endif
#ifdef CASE_bool_count
void f(Sink& s) { (void)vesh::fmt::write(s, "{:.*}"_f, true, "x"); }
#endif
#ifdef CASE_too_few_arguments
void f(Sink& s) { (void)vesh::fmt::write(s, "{} {}"_f, 1); }
#endif
#ifdef CASE_precision_needs_an_argument
// `.*` takes the precision from the argument before the value.
void f(Sink& s) { (void)vesh::fmt::write(s, "{:.*}"_f, 3u); }
#endif
#ifdef CASE_too_many_arguments
void f(Sink& s) { (void)vesh::fmt::write(s, "{}"_f, 1, 2); }
#endif
#ifdef CASE_unused_argument_of_plain_text
void f(Sink& s) { (void)vesh::fmt::write(s, "text"_f, 1); }
#endif
#ifdef CASE_bad_index
void f(Sink& s) { (void)vesh::fmt::write(s, "{0} {2}"_f, 1, 2); }
#endif
