// expect: format_string_error_invalid_precision
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;

// Leaves the precision dot without digits, which the literal itself rejects.
auto& fs = "{:.}"_f;
