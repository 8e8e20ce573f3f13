// Last-resort output: `dumb_print` formats straight onto descriptor 2.
//
//   const vesh::str pieces[] = {"memory allocation of ", " bytes failed"};
//   nusk::sys_common::util::dumb_print(vesh::fmt::Arguments(pieces, args));
//
// It takes no lock, buffers nothing and discards every error (a closed
// descriptor 2 included), so it works where the standard-error handle cannot
// be used: while its lock is held by the failing thread, or with no memory.
#pragma once

#include "vesh/config.hpp"

namespace vesh::fmt {
class Arguments;
}

namespace nusk::sys_common::util {

VORN_EXPORT void dumb_print(const vesh::fmt::Arguments& args);

}  // namespace nusk::sys_common::util
