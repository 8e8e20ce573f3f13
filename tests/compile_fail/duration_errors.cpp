// case from_braces: (could not convert|no matching function for call to .take.|converting to .*Duration.* from initializer list would use explicit constructor)
// case float_seconds: (no matching function for call to .*Duration::Duration\(double, int\)|no matching constructor for initialization of 'vesh::time::Duration')
// case float_nanos: (no matching function for call to .*Duration::Duration\(int, double\)|no matching constructor for initialization of 'vesh::time::Duration')
// case float_from_secs: (no matching function for call to .*from_secs\(double\)|no matching function for call to 'from_secs')
// case negative_constant: (constexpr|constant expression)
// case float_scalar: (use of deleted function .*Scalar::Scalar\(F, .*\[with F = double\]|conversion function from 'double' to '.*Scalar' invokes a deleted function)
// case float_scalar_left: (use of deleted function .*Scalar::Scalar\(F, .*\[with F = float\]|conversion function from 'float' to '.*Scalar' invokes a deleted function)
// case float_divisor_assign: (use of deleted function .*Scalar::Scalar\(F, .*\[with F = double\]|conversion function from 'double' to '.*Scalar' invokes a deleted function)
// case float_checked_div: (use of deleted function .*Scalar::Scalar\(F, .*\[with F = double\]|conversion function from 'double' to '.*Scalar' invokes a deleted function)
// case negative_scalar_constant: (constexpr|constant expression)
// errors: 1
//
// A Duration is made explicitly, from whole non-negative counts: braces,
// floating-point counts and, where it can be seen while compiling, a
// negative count are compile errors. The scalars of multiplication and
// division are whole counts in the same way.
#include "vesh/time/duration.hpp"

using vesh::time::Duration;
void take(Duration);

#ifdef CASE_from_braces
void f() { take({1, 2}); }
#endif
#ifdef CASE_float_seconds
Duration f() { return Duration(1.5, 0); }
#endif
#ifdef CASE_float_nanos
Duration f() { return Duration(1, 0.5); }
#endif
#ifdef CASE_float_from_secs
Duration f() { return Duration::from_secs(2.5); }
#endif
#ifdef CASE_negative_constant
constexpr Duration d(-1, 0);
#endif
#ifdef CASE_float_scalar
Duration f(Duration d) { return d * 1.5; }
#endif
#ifdef CASE_float_scalar_left
Duration f(Duration d) { return 2.0f * d; }
#endif
#ifdef CASE_float_divisor_assign
void f(Duration d) { d /= 2.5; }
#endif
#ifdef CASE_float_checked_div
auto f(Duration d) { return d.checked_div(0.5); }
#endif
#ifdef CASE_negative_scalar_constant
constexpr Duration d = Duration::SECOND * -1;
#endif
