// The platform model of a command before it is spawned: the command record
// (process_common/command.hpp), the stream choices and what the child gets
// for them (process_common/stdio.hpp), the environment block
// (process_common/c_string_array.hpp) and the pre-exec actions
// (process_common/pre_exec_action.hpp). Spawning is in process_inner.hpp.
#pragma once

#include "nusk/sys/unix/process/process_common/c_string_array.hpp"
#include "nusk/sys/unix/process/process_common/command.hpp"
#include "nusk/sys/unix/process/process_common/pre_exec_action.hpp"
#include "nusk/sys/unix/process/process_common/stdio.hpp"
