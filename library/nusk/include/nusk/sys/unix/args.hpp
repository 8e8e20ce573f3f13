// The program's arguments as the library captured them when it was loaded.
//
//   pilv::Vec<nusk::ffi::OsString> all = nusk::sys::unix::args::args();   // a copy: argv[0], argv[1], ...
//
// The C library calls the library's entry in `.init_array` with argc, argv
// and envp as it loads the shared object, before any code of the program
// runs, whichever `main` the program has; the count and the vector are
// saved under a lock of their own. `args` copies the strings out under that
// lock, so what it returns is the caller's. Shut-down forgets them: after
// `cleanup` the arguments are empty. A null entry before argc ends the
// vector there (a program may have rewritten its argv).
#pragma once

#include "nusk/ffi/os_string.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"

namespace nusk::sys::unix::args {

// Start-up's call: the arguments are saved already, so it does nothing.
VORN_EXPORT void init(int argc, char** argv);
// Shut-down's call: the saved count becomes 0 and the vector null.
VORN_EXPORT void cleanup();
VORN_EXPORT pilv::Vec<ffi::OsString> args();

}  // namespace nusk::sys::unix::args
