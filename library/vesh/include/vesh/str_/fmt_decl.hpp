// What the text module's formatting declarations need of the formatting
// engine: `fmt::Result` and the name `Formatter`. The engine's own headers
// include "vesh/str.hpp", so this one cannot include them.
#pragma once

#include "vesh/fmt/error.hpp"
#include "vesh/result.hpp"

namespace vesh::fmt {
// Also declared by vesh/fmt/error.hpp, which may be the header in progress.
using Result = result::Result<void, Error>;
class Formatter;
}  // namespace vesh::fmt
