// The platform work of a child process once it is to be made: starting it
// (process_inner/spawn.hpp), waiting for and killing it
// (process_inner/process.hpp) and decoding how it ended
// (process_inner/exit_status.hpp). The command model is in
// process_common.hpp, the pipes in nusk/sys/unix/pipe.hpp.
#pragma once

#include "nusk/sys/unix/process/process_inner/exit_status.hpp"
#include "nusk/sys/unix/process/process_inner/process.hpp"
#include "nusk/sys/unix/process/process_inner/spawn.hpp"
