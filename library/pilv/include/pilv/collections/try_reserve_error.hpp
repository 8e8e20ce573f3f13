// `TryReserveError`: why a fallible reservation (`try_reserve`,
// `try_reserve_exact`) of a growable buffer failed.
//
//   pilv::Vec<u8> v;
//   auto r = v.try_reserve(vesh::USIZE_MAX);
//   r.unwrap_err().kind();   // TryReserveError::Kind::CapacityOverflow
//
// Either the capacity computed for the request does not fit a machine word,
// or the allocator had no memory for the request's layout. The buffer is
// unchanged in both cases.
#pragma once

#include "vesh/alloc/layout.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace pilv::collections {

class TryReserveError {
 public:
  enum class Kind : vesh::u8 { CapacityOverflow, AllocError };

  static constexpr TryReserveError capacity_overflow() {
    return TryReserveError(Kind::CapacityOverflow, vesh::alloc::Layout::from_size_align_unchecked(0, 1));
  }
  static constexpr TryReserveError alloc_error(vesh::alloc::Layout layout) {
    return TryReserveError(Kind::AllocError, layout);
  }

  constexpr Kind kind() const { return kind_; }
  // The request the allocator refused, for `Kind::AllocError`.
  constexpr vesh::Option<vesh::alloc::Layout> layout() const {
    if (kind_ == Kind::AllocError) return layout_;
    return vesh::None;
  }

  // "memory allocation failed because ..." with the reason.
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  // "CapacityOverflow", or "AllocError { layout: ..., non_exhaustive: () }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

  friend constexpr bool operator==(TryReserveError a, TryReserveError b) {
    return a.kind_ == b.kind_ && (a.kind_ == Kind::CapacityOverflow || a.layout_ == b.layout_);
  }

 private:
  constexpr TryReserveError(Kind kind, vesh::alloc::Layout layout) : kind_(kind), layout_(layout) {}

  Kind kind_;
  vesh::alloc::Layout layout_;
};

}  // namespace pilv::collections

namespace pilv {
using collections::TryReserveError;
}  // namespace pilv
