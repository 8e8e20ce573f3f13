// expect: format_string_error_invalid_placeholder
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;

// Fails on the literal alone, with no write call or arguments.
auto& fs = "{:>>>}"_f;
