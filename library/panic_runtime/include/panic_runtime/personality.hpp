// `vorn_eh_personality`: the personality routine that the platform unwinder
// calls for every frame whose unwind information names it.
//
// For each frame it reads the exception table (panic_runtime/dwarf/eh.hpp)
// and answers, in the search phase, whether the frame catches; in the
// cleanup phase it installs the frame's landing pad with the exception
// pointer in the first exception-data register and 0 in the second. It
// treats every exception alike, foreign or not, and allocates nothing.
// Assembly names it with
//
//   .cfi_personality 0x9b, DW.ref.vorn_eh_personality
#pragma once

#include <unwind.h>

#include "vesh/config.hpp"

extern "C" VORN_EXPORT _Unwind_Reason_Code vorn_eh_personality(int version, _Unwind_Action actions,
                                                               _Unwind_Exception_Class exception_class,
                                                               _Unwind_Exception* exception,
                                                               _Unwind_Context* context);
