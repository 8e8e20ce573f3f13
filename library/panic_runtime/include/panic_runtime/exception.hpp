// Raising a panic as a platform exception and taking it back.
//
// The panic handler boxes its payload into an exception and raises it:
//
//   vesh::panic::BoxMeUp payload(my_payload);
//   vesh::u32 code = __vorn_start_panic(&payload);   // returns only on failure
//
// The unwinder runs the cleanups of every frame up to a catching frame
// (`panic_runtime::try_call`), whose caller turns the exception back into
// the payload with `__vorn_panic_cleanup`. An exception raised by any other
// runtime (a C++ `throw`) that reaches a catching frame ends the process, and
// so does a panic that foreign code catches and deletes instead of
// rethrowing: neither can be turned into a payload or be resumed. A panic
// that C++ stops with std::terminate (a noexcept function, a catch (...)
// that terminates) ends the process by SIGABRT: the object presents a
// zeroed C++ exception header in front of the unwinder's part, so the C++
// runtime finds no C++ type there.
#pragma once

#include <unwind.h>

#include "vesh/any.hpp"
#include "vesh/config.hpp"
#include "vesh/panic/box_me_up.hpp"
#include "vesh/primitives.hpp"

namespace panic_runtime {

// The class of this library's exceptions: the eight characters "JEX\0VORN"
// read as a big-endian number. Anything else is foreign.
inline constexpr vesh::u64 EXCEPTION_CLASS = 0x4A455800564F524E;

}  // namespace panic_runtime

extern "C" {

// Moves the payload out of `*payload` (its `take_box`) into a new exception
// and raises it. Returns only when the unwinder cannot start unwinding, with
// the unwinder's code: 5 when no frame catches, 3 when a frame's exception
// table is malformed. The exception then stays allocated for ever: the
// caller ends the process.
VORN_EXPORT vesh::u32 __vorn_start_panic(vesh::panic::BoxMeUp* payload);

// Turns the exception that a catching frame received back into its payload
// and frees the exception. A foreign exception is deleted and the process
// ends with "Vorn cannot catch foreign exceptions".
VORN_EXPORT vesh::any::RawBox __vorn_panic_cleanup(_Unwind_Exception* exception);

// The cleanup function of every exception of this library: the unwinder
// calls it when foreign code deletes the exception. Destroys the payload,
// frees the exception and ends the process ("Vorn panics must be rethrown").
VORN_EXPORT void exception_cleanup(_Unwind_Reason_Code reason, _Unwind_Exception* exception);

// The two fatal ends of the runtime.
[[noreturn]] VORN_EXPORT void __vorn_drop_panic();
[[noreturn]] VORN_EXPORT void __vorn_foreign_exception();

}  // extern "C"
