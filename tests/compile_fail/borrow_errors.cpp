// case str_from_temporary_string: (use of deleted function .*vesh::str::str|from 'std::string'.* to 'vesh::str' invokes a deleted function)
// case str_argument_from_temporary_string: (use of deleted function .*vesh::str::str|from 'std::string'.* to 'vesh::str' invokes a deleted function)
// case slice_from_temporary_vector: (use of deleted function .*Slice<T>::Slice\(R&&\)|to 'vesh::Slice<const int>' invokes a deleted function)
// case slice_from_temporary_array: (use of deleted function .*Slice<T>::Slice\(R&&\)|to 'vesh::Slice<const int>' invokes a deleted function)
// case result_as_ref_of_temporary: (use of deleted function .*as_ref\(\) const &&|call to deleted member function 'as_ref')
// case result_as_mut_of_temporary: (use of deleted function .*as_mut\(\) &&|call to deleted member function 'as_mut')
// case option_as_ref_of_temporary: (use of deleted function .*as_ref\(\) const &&|call to deleted member function 'as_ref')
// case option_as_mut_of_temporary: (use of deleted function .*as_mut\(\) &&|call to deleted member function 'as_mut')
// case option_get_or_insert_of_temporary: (use of deleted function .*get_or_insert\(T\) &&|call to deleted member function 'get_or_insert')
// case str_from_braced_list: (use of deleted function .*from_utf8\(std::initializer_list|call to deleted function 'from_utf8')
// case c_str_from_braced_list: (use of deleted function .*from_bytes_with_nul\(std::initializer_list|call to deleted function 'from_bytes_with_nul')
// errors: 1
//
// A borrow of a temporary would dangle once the full expression ends, so
// the conversions and accessors that borrow are deleted on rvalues, and
// calls that return a view of their bytes take no braced list.
#include <array>
#include <string>
#include <vector>

#include "nusk/ffi/c_str.hpp"
#include "vesh/result.hpp"
#include "vesh/str.hpp"

void takes_text(vesh::str);
void takes_ints(vesh::Slice<const int>);
vesh::Result<std::string, int> make();
vesh::Option<std::string> make_option();

#ifdef CASE_str_from_temporary_string
vesh::str f() { return std::string("dies at the semicolon"); }
#endif
#ifdef CASE_str_argument_from_temporary_string
void f() { takes_text(std::string("x")); }
#endif
#ifdef CASE_slice_from_temporary_vector
void f() { takes_ints(std::vector<int>{1, 2}); }
#endif
#ifdef CASE_slice_from_temporary_array
vesh::Slice<const int> f() { return std::array<int, 2>{1, 2}; }
#endif
#ifdef CASE_result_as_ref_of_temporary
void f() { auto borrowed = make().as_ref(); }
#endif
#ifdef CASE_result_as_mut_of_temporary
void f() { auto borrowed = make().as_mut(); }
#endif
#ifdef CASE_option_as_ref_of_temporary
void f() { auto borrowed = make_option().as_ref(); }
#endif
#ifdef CASE_option_as_mut_of_temporary
void f() { auto borrowed = make_option().as_mut(); }
#endif
#ifdef CASE_option_get_or_insert_of_temporary
void f() { make_option().get_or_insert("x"); }
#endif
#ifdef CASE_str_from_braced_list
vesh::str f() { return vesh::str_::from_utf8({'h', 'i'}).unwrap(); }
#endif
#ifdef CASE_c_str_from_braced_list
auto f() { return nusk::ffi::CStr::from_bytes_with_nul({'h', 0}); }
#endif
