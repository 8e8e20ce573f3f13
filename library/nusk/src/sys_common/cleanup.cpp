// The one-time shut-down sequence.

#include "nusk/sys_common/cleanup.hpp"

#include "nusk/sync/once.hpp"
#include "nusk/sys/unix/args.hpp"
#include "nusk/sys/unix/stack_overflow.hpp"
#include "nusk/sys_common/at_exit_imp.hpp"

namespace nusk::sys_common {

namespace {

constinit sync::Once CLEANUP;

}  // namespace

void cleanup() {
  CLEANUP.call_once([] {
    // The saved argument vector is forgotten first: the strings it points
    // to may not outlive main.
    sys::unix::args::cleanup();
    sys::unix::stack_overflow::imp::cleanup();
    at_exit_imp::cleanup();
  });
}

}  // namespace nusk::sys_common
