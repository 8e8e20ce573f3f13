// The freestanding panic entry points. Each builds the panic's information
// and hands it to the panic handler of the operating-system layer.

#include "vesh/panicking.hpp"

#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/panic/panic_info.hpp"

namespace vesh::panicking {

// Turns run-time failures into messages and passes them to vorn_begin_unwind. The specific
// failures, from bounds checks to failed unwraps, meet in panic_fmt, some by way of panic or
// panic_two. Messages are not rendered here: they travel as literal pieces plus arguments held in
// local arrays of the frames still on the stack.
void panic(str expr, panic::Location loc) {
  const str pieces[] = {expr};
  panic_fmt(fmt::Arguments::new_const(pieces), loc);
}

void panic_fmt(const fmt::Arguments& args, panic::Location loc) {
  // info gets the addresses of the caller's args and of this frame's copy of loc, so it must not
  // be used after this frame is gone.
  panic::PanicInfo info(&args, &loc);
  vorn_begin_unwind(&info);
}

namespace {

// Panics with "{first}{a}{second}{b}".
[[noreturn]] void panic_two(str first, usize a, str second, usize b, panic::Location loc) {
  const str pieces[] = {first, second};
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(a), fmt::argument<fmt::Display>(b)};
  panic_fmt(fmt::Arguments(pieces, args), loc);
}

}  // namespace

void panic_bounds_check(usize index, usize len, panic::Location loc) {
  // The length is printed first, so the two numbers go in swapped: index 5 with len 3 gives "the
  // len is 3 but the index is 5".
  panic_two("index out of bounds: the len is ", len, " but the index is ", index, loc);
}

}  // namespace vesh::panicking

namespace vesh::slice::index {

void slice_start_index_len_fail(usize index, usize len, panic::Location loc) {
  panicking::panic_two("range start index ", index, " out of range for slice of length ", len, loc);
}
void slice_end_index_len_fail(usize index, usize len, panic::Location loc) {
  panicking::panic_two("range end index ", index, " out of range for slice of length ", len, loc);
}
// Reports a range whose start lies after its end: 4 and 2 give "slice index starts at 4 but ends
// at 2".
void slice_index_order_fail(usize index, usize end, panic::Location loc) {
  panicking::panic_two("slice index starts at ", index, " but ends at ", end, loc);
}
void slice_start_index_overflow_fail(panic::Location loc) {
  panicking::panic("attempted to index slice from after maximum usize", loc);
}
void slice_end_index_overflow_fail(panic::Location loc) {
  panicking::panic("attempted to index slice up to maximum usize", loc);
}

}  // namespace vesh::slice::index

namespace vesh::str_::traits {

void str_index_overflow_fail(panic::Location loc) {
  panicking::panic("attempted to index str up to maximum usize", loc);
}

}  // namespace vesh::str_::traits

namespace vesh::option {

void expect_failed(str msg, panic::Location loc) {
  const str pieces[] = {""};
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(msg)};
  panicking::panic_fmt(fmt::Arguments(pieces, args), loc);
}

}  // namespace vesh::option

namespace vesh::result {

// The error comes as an untyped pointer together with the function that formats it, so debug must
// fit the type that error really points to. The text reads as msg, a colon, then the error.
void unwrap_failed(str msg, const void* error, DebugFunction debug, panic::Location loc) {
  const str pieces[] = {"", ": "};
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(msg), fmt::ArgumentV1::new_(error, debug)};
  panicking::panic_fmt(fmt::Arguments(pieces, args), loc);
}

}  // namespace vesh::result
