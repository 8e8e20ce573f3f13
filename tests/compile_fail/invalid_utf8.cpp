// expect: format_string_error_invalid_utf8
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;

// Puts a bad byte before a well-formed placeholder, isolating the encoding check.
auto& fs = "\xff{}"_f;
