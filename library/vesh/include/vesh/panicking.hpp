// The freestanding panic entry points: the functions that raise a panic for a
// broken contract. They never return.
//
// Each takes the caller's `Location` as a defaulted last argument, so
//
//   vesh::panicking::panic("attempt to divide by zero");
//
// reports the line it is written on. They build the panic's information and
// hand it to the panic handler of the operating-system layer
// (`vorn_begin_unwind`); this layer knows nothing of threads or output.
#pragma once

#include "vesh/config.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"

namespace vesh::fmt {
class Arguments;
}  // namespace vesh::fmt

namespace vesh::panic {
class PanicInfo;
}

// The panic handler of the operating-system layer.
extern "C" [[noreturn]] VORN_EXPORT void vorn_begin_unwind(const vesh::panic::PanicInfo* info);

namespace vesh::panicking {

// Panics with the static text `expr` unchanged.
[[noreturn]] VORN_EXPORT VORN_COLD void panic(str expr, panic::Location loc = panic::Location::caller());
// Panics with the formatted `args`.
[[noreturn]] VORN_EXPORT VORN_COLD void panic_fmt(const fmt::Arguments& args,
                                                  panic::Location loc = panic::Location::caller());
// "index out of bounds: the len is {len} but the index is {index}".
[[noreturn]] VORN_EXPORT VORN_COLD void panic_bounds_check(usize index, usize len,
                                                           panic::Location loc = panic::Location::caller());

}  // namespace vesh::panicking

namespace vesh::slice::index {

[[noreturn]] VORN_EXPORT VORN_COLD void slice_start_index_len_fail(usize index, usize len,
                                                                   panic::Location loc = panic::Location::caller());
[[noreturn]] VORN_EXPORT VORN_COLD void slice_end_index_len_fail(usize index, usize len,
                                                                 panic::Location loc = panic::Location::caller());
[[noreturn]] VORN_EXPORT VORN_COLD void slice_index_order_fail(usize index, usize end,
                                                               panic::Location loc = panic::Location::caller());
[[noreturn]] VORN_EXPORT VORN_COLD void slice_start_index_overflow_fail(
    panic::Location loc = panic::Location::caller());
[[noreturn]] VORN_EXPORT VORN_COLD void slice_end_index_overflow_fail(panic::Location loc = panic::Location::caller());

}  // namespace vesh::slice::index

namespace vesh::str_::traits {

[[noreturn]] VORN_EXPORT VORN_COLD void str_index_overflow_fail(panic::Location loc = panic::Location::caller());

}  // namespace vesh::str_::traits

namespace vesh::option {

// Panics with the caller's message, as `Option::expect` does.
[[noreturn]] VORN_EXPORT VORN_COLD void expect_failed(str msg, panic::Location loc = panic::Location::caller());

}  // namespace vesh::option
