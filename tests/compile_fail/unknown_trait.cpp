// expect: format_string_error_unknown_trait
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;

// Asks for trait letter q, rejected without any argument to format.
auto& fs = "{:q}"_f;
