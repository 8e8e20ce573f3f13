// Legacy recognition for a caller that has already read the whole name and
// knows it to be ASCII, so it is not read again for that.
#pragma once

#include "demangle/legacy.hpp"

namespace demangle::legacy::detail {

vesh::Option<Parsed> parse(vesh::str text, bool known_ascii);

}  // namespace demangle::legacy::detail
