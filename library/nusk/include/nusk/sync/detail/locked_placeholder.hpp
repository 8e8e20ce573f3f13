// What the Debug form of a lock shows as its data while someone else holds
// the lock: "<locked>". Debug output must never block, so the locks only try.
#pragma once

#include "vesh/fmt/error.hpp"
#include "vesh/fmt/formatter.hpp"

namespace nusk::sync::detail {

struct LockedPlaceholder {
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("<locked>"); }
};

}  // namespace nusk::sync::detail
