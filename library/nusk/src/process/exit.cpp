// Ending the process after the library's shut-down.

#include "nusk/process/exit.hpp"

#include "nusk/sys/unix/os.hpp"
#include "nusk/sys_common/cleanup.hpp"

namespace nusk::process {

void exit(vesh::i32 code) {
  sys_common::cleanup();
  sys::unix::os::exit(code);
}

}  // namespace nusk::process
