// The address range of a thread's stack guard: the inaccessible memory a
// thread touches first when it runs off the end of its stack.
//
//   vesh::Option<guard::Range> g = guard::init();     // the main thread, at start-up
//   vesh::Option<guard::Range> h = guard::current();  // a spawned thread, for itself
//   if (g.is_some() && g->contains(fault_address)) { /* stack overflow */ }
//
// Nothing is mapped or protected here: the ranges only let the fault handler
// tell a stack overflow from any other bad access.
#pragma once

#include <atomic>

#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::thread::guard {

// Addresses from `start` (inclusive) to `end` (exclusive).
struct Range {
  vesh::usize start;
  vesh::usize end;

  constexpr bool contains(vesh::usize address) const { return start <= address && address < end; }
  friend constexpr bool operator==(const Range&, const Range&) = default;
};

// The page size, recorded by `init`.
VORN_EXPORT extern std::atomic<vesh::usize> PAGE_SIZE;

// The page just below the main thread's stack, where the kernel stops
// growing it. Call on the main thread. Costs one system call (the stack
// limit) where the top of the stack is known from the process's start-up
// data; otherwise it asks the C library, which reads /proc/self/maps. None
// when the stack's extent cannot be read. Panics with "assertion failed:
// page_size != 0" on a zero page size.
VORN_EXPORT vesh::Option<Range> init();

// The calling thread's guard. The C library may report the stack start on
// either side of the guard, so the range covers one guard size on each side
// of it. None when the thread's attributes cannot be read; panics with
// "there is no guard page" for a thread made without one.
VORN_EXPORT vesh::Option<Range> current();

}  // namespace nusk::sys::unix::thread::guard
