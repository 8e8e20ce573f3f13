// `AllocError`: the value of a failed allocation, where the failure is
// reported to the caller instead of ending the process.
//
//   vesh::Result<u8*, vesh::alloc::AllocError> r = pilv::alloc::Global::allocate(layout);
//   if (r.is_err()) ...   // displays as "memory allocation failed"
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace vesh::alloc {

struct AllocError {
  // "memory allocation failed".
  VORN_EXPORT fmt::Result display(fmt::Formatter& f) const;
  // "AllocError".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

  friend constexpr bool operator==(AllocError, AllocError) { return true; }
};

}  // namespace vesh::alloc
