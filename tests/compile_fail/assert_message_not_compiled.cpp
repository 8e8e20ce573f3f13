// expect: format_string_error_unmatched_close_brace
#include "vesh/assert.hpp"

using namespace vesh::literals;

// Passes an assert message whose lone closing brace must stop compilation.
void f(bool ok) { VORN_ASSERT(ok, "bad }"_f); }
