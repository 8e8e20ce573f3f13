// Immediate process end.

#include "nusk/process/abort.hpp"

#include "nusk/sys/unix/abort_internal.hpp"

namespace nusk::process {

void abort() { sys::unix::abort_internal(); }

}  // namespace nusk::process
