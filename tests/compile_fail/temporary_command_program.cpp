// expect: (deleted function.*get_program\(\) &&|call to deleted member function .get_program.)
// The program's text lives in the command, which dies at the end of the
// statement.
#include "nusk/process/command.hpp"

nusk::ffi::OsStr program() { return nusk::process::Command("ls").get_program(); }
