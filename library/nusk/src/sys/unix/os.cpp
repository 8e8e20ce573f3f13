// Ending the process through the C library.

#include "nusk/sys/unix/os.hpp"

#include <cstdlib>

namespace nusk::sys::unix::os {

void exit(vesh::i32 code) { std::exit(code); }

}  // namespace nusk::sys::unix::os
