// Last-resort output: `dumb_print` formats straight onto descriptor 2;
// `abort`, the fatal runtime error, and `report_overflow`, the stack-overflow
// report, are built on it.
//
//   const vesh::str pieces[] = {"memory allocation of ", " bytes failed"};
//   nusk::sys_common::util::dumb_print(vesh::fmt::Arguments(pieces, args));
//
// It takes no lock, buffers nothing and discards every error (a closed
// descriptor 2 included), so it works where the standard-error handle cannot
// be used: while its lock is held by the failing thread, or with no memory.
#pragma once

#include "vesh/config.hpp"

namespace vesh::fmt {
class Arguments;
}

namespace nusk::sys_common::util {

VORN_EXPORT void dumb_print(const vesh::fmt::Arguments& args);

// The fatal runtime error: writes "fatal runtime error: {args}\n" through
// `dumb_print` and aborts, for conditions the library can neither continue
// from nor unwind from. Nothing else runs on the way out.
[[noreturn]] VORN_EXPORT VORN_COLD void abort(const vesh::fmt::Arguments& args);

// "\nthread '{name}' has overflowed its stack\n" with the calling thread's
// recorded name, or "<unknown>" when it has none. For the fault handler: it
// reads the thread-information record without making one, so it neither
// allocates nor locks.
VORN_EXPORT VORN_COLD void report_overflow();

}  // namespace nusk::sys_common::util
