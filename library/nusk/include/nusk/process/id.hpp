// The ids of this process and of its parent.
//
//   nusk::println("pid {} child of {}"_f, nusk::process::id(), nusk::process::parent_id());
#pragma once

#include "nusk/sys/unix/os.hpp"
#include "vesh/primitives.hpp"

namespace nusk::process {

inline vesh::u32 id() { return sys::unix::os::getpid(); }
inline vesh::u32 parent_id() { return sys::unix::os::getppid(); }

}  // namespace nusk::process
