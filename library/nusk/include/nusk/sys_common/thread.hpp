// The stack size of new threads that do not ask for one.
//
//   usize size = nusk::sys_common::thread::min_stack();   // 2 MiB unless VORN_MIN_STACK says
//
// VORN_MIN_STACK, an unsigned decimal number of bytes, is read on the first
// call only; later changes to the environment do not count. A value that is
// not a number leaves the default.
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys_common::thread {

inline constexpr vesh::usize DEFAULT_MIN_STACK_SIZE = 2 * 1024 * 1024;

VORN_EXPORT vesh::usize min_stack();

}  // namespace nusk::sys_common::thread
