// The common set of the library in one include:
//
//   #include "nusk/prelude.hpp"
//   using namespace nusk::literals;   // the format-string literal "..."_f
//
//   int main(int argc, char** argv) {
//     return nusk::rt::start(argc, argv, []() -> nusk::Result<void, nusk::io::Error> {
//       nusk::String line;
//       while (VORN_TRY(nusk::io::stdin().read_line(line)) != 0) {
//         nusk::println("{:?}"_f, nusk::str(line).trim());
//         line.clear();
//       }
//       return nusk::Ok();
//     });
//   }
//
// It brings the vocabulary (integer names, Option, Result, str, Slice,
// String, Vec, Box, Arc, Cow, the text and character modules, sorting),
// formatting (nusk::fmt, nusk::format, nusk::print/println/eprint/eprintln),
// I/O and the standard streams, errors, files and directories (nusk::fs),
// paths (nusk::path), platform and C strings (nusk::ffi), the arguments,
// environment variables and process directories (nusk::env), threads, locks,
// Condvar, once-cells and lazies, clocks and Duration, panics
// (nusk::panicking::panic, catch_unwind, the hook), the assertion macros and
// VORN_TRY, process exit and abort, and the start-up wrapper nusk::rt::start.
//
// It puts nothing into the global namespace: `_f` comes into scope with
// `using namespace nusk::literals;` (or `using namespace nusk;`), as the
// standard library's literals do, so a program's own `_f` never collides.
// Headers of a single module (nusk/string.hpp, nusk/fmt.hpp, ...) compile
// faster where a translation unit needs little.
#pragma once

#include "nusk/assert.hpp"
#include "nusk/borrow.hpp"
#include "nusk/boxed.hpp"
#include "nusk/char_.hpp"
#include "nusk/collections.hpp"
#include "nusk/env.hpp"
#include "nusk/error.hpp"
#include "nusk/ffi.hpp"
#include "nusk/fmt.hpp"
#include "nusk/fs.hpp"
#include "nusk/io.hpp"
#include "nusk/lazy/sync_lazy.hpp"
#include "nusk/lazy/sync_once_cell.hpp"
#include "nusk/num.hpp"
#include "nusk/ops.hpp"
#include "nusk/option.hpp"
#include "nusk/panic.hpp"
#include "nusk/panicking.hpp"
#include "nusk/path.hpp"
#include "nusk/primitives.hpp"
#include "nusk/process.hpp"
#include "nusk/result.hpp"
#include "nusk/rt/main.hpp"
#include "nusk/slice.hpp"
#include "nusk/str.hpp"
#include "nusk/string.hpp"
#include "nusk/sync.hpp"
#include "nusk/thread.hpp"
#include "nusk/time.hpp"
#include "nusk/vec.hpp"
