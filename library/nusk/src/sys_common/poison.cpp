// The panic of unwrapping a poisoned lock, shared by every guard type.

#include "nusk/sys_common/poison.hpp"

namespace nusk::sys_common::poison {

namespace {

// Stands for any PoisonError: their Debug forms are all the same.
struct AnyPoisonError {};

vesh::fmt::Result debug_any(const void*, vesh::fmt::Formatter& f) {
  return PoisonError<AnyPoisonError>(AnyPoisonError{}).debug(f);
}

}  // namespace

void unwrap_failed(vesh::str msg, vesh::str file, vesh::u32 line, vesh::u32 col) {
  constexpr AnyPoisonError error{};
  vesh::result::unwrap_failed(msg, &error, &debug_any, vesh::panic::Location::internal_constructor(file, line, col));
}

}  // namespace nusk::sys_common::poison
