// expect: format_string_error_unmatched_close_brace
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;

// Ends plain text with an unpaired closing brace and no placeholder.
auto& fs = "value: }"_f;
