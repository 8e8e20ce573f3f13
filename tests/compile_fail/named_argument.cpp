// expect: format_string_error_named_arguments_are_not_supported
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;

// Puts a name where an index could stand, with no call.
auto& fs = "{name}"_f;
