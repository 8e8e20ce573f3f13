// The runtime's own ways out of the process and its own heap calls.
//
// The runtime ends the process when an exception can neither be turned into
// a payload nor resumed; it must not unwind and must not take locks, so it
// writes the line straight to descriptor 2 and aborts.
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace panic_runtime::detail {

// Writes "fatal runtime error: {message}\n" to descriptor 2 and aborts.
[[noreturn]] VORN_HIDDEN void fatal_runtime_error(const char* message);

// Heap blocks of exception objects and payloads. Null on exhaustion.
VORN_HIDDEN void* alloc(vesh::usize size, vesh::usize align);
VORN_HIDDEN void dealloc(void* ptr, vesh::usize size, vesh::usize align);
// Reports that `size` bytes could not be allocated and aborts.
[[noreturn]] VORN_HIDDEN void handle_alloc_error(vesh::usize size, vesh::usize align);

}  // namespace panic_runtime::detail
