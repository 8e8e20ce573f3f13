// The platform abort: SIGABRT through the C library.

#include "nusk/sys/unix/abort_internal.hpp"

#include <cstdlib>

namespace nusk::sys::unix {

void abort_internal() { std::abort(); }

}  // namespace nusk::sys::unix
