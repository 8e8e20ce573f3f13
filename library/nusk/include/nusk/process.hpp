// Child processes and the end of this one.
//
//   #include "nusk/process.hpp"
//   using nusk::process::Command;
//   nusk::process::Output out = VORN_TRY(Command("uname").arg("-r").output());
//   nusk::print("{}"_f, nusk::String::from_utf8_lossy(out.stdout));
//   if (!out.status.success()) nusk::process::exit(1);
//
// Command (nusk/process/command.hpp) describes a child and runs it; Child
// (child.hpp) waits for and kills it; Stdio (stdio.hpp) chooses its
// streams; ExitStatus (exit_status.hpp) tells how it ended. exit and abort
// end this process; id and parent_id name it and its parent.
#pragma once

#include "nusk/process/abort.hpp"
#include "nusk/process/child.hpp"
#include "nusk/process/child_stdio.hpp"
#include "nusk/process/command.hpp"
#include "nusk/process/exit.hpp"
#include "nusk/process/exit_status.hpp"
#include "nusk/process/id.hpp"
#include "nusk/process/stdio.hpp"
