// The operating-system layer's panic machinery: raising a panic (counting
// it, running the hook, starting to unwind) and catching one.
//
//   nusk::panicking::panic("no work left");                       // what programs call
//   nusk::panicking::panic("index {} is past the end"_f, i);      // a formatted message
//   nusk::panicking::begin_panic(42);                             // any payload type
//   auto r = nusk::panicking::try_([] { return work(); });          // Result<int, AnyBox>
//
// `panic` is the freestanding entry point (vesh/panicking.hpp), which
// reaches this layer through `vorn_begin_unwind`. Programs catch with
// nusk/panic.hpp (`catch_unwind`, `resume_unwind`, the hook).
//
// A thread's first panic is reported by the hook and unwinds. A panic
// raised while the thread unwinds (from a destructor) is reported and then
// ends the process with "thread panicked while panicking. aborting."; one
// raised while the hook reports such a second panic ends it at once with
// "thread panicked while processing panic. aborting.". Both die by the trap
// instruction (SIGILL): nothing more may run on a thread in that state.
#pragma once

#include <type_traits>
#include <unwind.h>
#include <utility>

#include "nusk/panicking/payload.hpp"
#include "nusk/sys_common/backtrace.hpp"
#include "panic_runtime/try_call.hpp"
#include "pilv/boxed/any_box.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/box_me_up.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panicking.hpp"
#include "vesh/panicking/panic_format.hpp"
#include "vesh/result.hpp"
#include "vesh/str.hpp"

namespace vesh::fmt {
class Arguments;
}

// Starts unwinding with `*payload`. Returns never: when the unwinder refuses
// (no frame catches, a malformed exception table), the process ends with the
// fatal runtime error "failed to initiate panic, error {code}".
extern "C" [[noreturn]] VORN_EXPORT void vorn_panic(vesh::panic::BoxMeUp* payload);

namespace nusk::panicking {

// Panics with a static text or a compiled format string and its arguments.
using vesh::panicking::panic;

// Panics with the static text `msg` as its payload (a `vesh::str`).
[[noreturn]] VORN_EXPORT VORN_COLD void begin_panic(vesh::str msg,
                                                    vesh::panic::Location loc = vesh::panic::Location::caller());

// Panics with the formatted `args`; the payload is their text as a
// `pilv::String`, rendered only if something asks for it.
[[noreturn]] VORN_EXPORT VORN_COLD void begin_panic_fmt(const vesh::fmt::Arguments& args,
                                                        vesh::panic::Location loc = vesh::panic::Location::caller());

// The central routine: counts the panic, runs the hook with `payload`'s
// value, `message` and `location`, then unwinds (or aborts, see above).
[[noreturn]] VORN_EXPORT void vorn_panic_with_hook(vesh::panic::BoxMeUp payload,
                                                   vesh::Option<const vesh::fmt::Arguments&> message,
                                                   const vesh::panic::Location& location);

// Unwinds with an existing payload: counts the panic, runs no hook.
[[noreturn]] VORN_EXPORT void vorn_panic_without_hook(pilv::AnyBox payload);

// Panics with `value` as its payload, whatever its type; the default hook
// reports a payload other than text as "Box<Any>". An owned text (a
// `pilv::String`) travels as itself, never as a view of a value that the
// unwinding destroys.
template <class A>
  requires(!std::is_same_v<A, vesh::str> && !std::is_same_v<A, const char*> && !std::is_same_v<A, char*>)
[[noreturn]] VORN_COLD void begin_panic(A value, vesh::panic::Location loc = vesh::panic::Location::caller()) {
  begin_panic_::PanicPayload<A> payload(std::move(value));
  sys_common::backtrace::__vorn_end_short_backtrace(
      [&] { vorn_panic_with_hook(vesh::panic::BoxMeUp(payload), vesh::None, loc); });
  __builtin_unreachable();
}

// The landing side of a catching frame: the payload of the exception that
// landed there, with both panic counts lowered again. A foreign exception
// ends the process with "Vorn cannot catch foreign exceptions".
VORN_EXPORT pilv::AnyBox try_cleanup(_Unwind_Exception* exception);

// Runs `f()`: Ok with its result (none for void), or Err with the payload of
// a panic that unwound out of it.
template <class F>
auto try_(F&& f) -> vesh::Result<std::invoke_result_t<F&>, pilv::AnyBox> {
  auto caught = panic_runtime::catch_exception(f);
  if (VORN_UNLIKELY(caught.is_err())) return vesh::Err(try_cleanup(caught.unwrap_err()));
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>)
    return vesh::Ok();
  else
    return vesh::Ok(std::move(caught).unwrap());
}

}  // namespace nusk::panicking
