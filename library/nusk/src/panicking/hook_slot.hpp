// The process's panic hook as the panic path uses it.
#pragma once

#include "vesh/config.hpp"
#include "vesh/panic/box_me_up.hpp"
#include "vesh/panic/panic_info.hpp"

namespace nusk::panicking::hook_slot {

// Lends `payload`'s value to `info` and runs the hook (custom or default)
// with it, under the hook lock's shared side.
VORN_HIDDEN void run(vesh::panic::PanicInfo& info, vesh::panic::BoxMeUp payload);

}  // namespace nusk::panicking::hook_slot
