// Catching panics, resuming them and replacing the panic hook.
//
//   nusk::Result<int, nusk::AnyBox> r = nusk::panic::catch_unwind([] {
//     nusk::panicking::panic("boom");
//     return 1;
//   });
//   if (r.is_err()) {
//     nusk::AnyBox payload = std::move(r).unwrap_err();
//     nusk::Option<nusk::str> text = nusk::panic::payload_as_str(payload.as_ref());   // Some("boom")
//     payload.is<nusk::String>();   // true: messages are Strings (begin_panic(text) gives a nusk::str)
//     nusk::panic::resume_unwind(std::move(payload));   // on up, without a second report
//   }
//
//   nusk::panic::set_hook([](const nusk::panic::PanicInfo& info) { ... });
//
// The frames between the panic and `catch_unwind` run their destructors on
// the way (C++ ones too), so RAII holds across a panic. A panic is a foreign
// exception to C++: `catch (...)` must not swallow one (the process then
// ends with "Vorn panics must be rethrown"), and a C++ exception that
// reaches `catch_unwind` ends the process with "Vorn cannot catch foreign
// exceptions". Destructors are `noexcept`, as C++ makes them by default: a
// panic that leaves one (or any other `noexcept` function) ends the process
// through std::terminate after its report.
#pragma once

#include <utility>

#include "nusk/boxed.hpp"
#include "nusk/option.hpp"
#include "nusk/panicking.hpp"
#include "nusk/panicking/hook.hpp"
#include "nusk/result.hpp"
#include "nusk/str.hpp"
#include "pilv/boxed/any_box.hpp"
#include "vesh/config.hpp"
#include "vesh/panic/located.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panic/panic_info.hpp"

namespace nusk::panic {

using panicking::Hook;
using panicking::payload_as_str;
using panicking::set_hook;
using panicking::take_hook;
using vesh::panic::Located;
using vesh::panic::Location;
using vesh::panic::PanicInfo;

// Runs `f()`: Ok with its result, or Err with the payload of a panic that
// unwound out of it. Afterwards this thread no longer counts as panicking.
template <class F>
auto catch_unwind(F&& f) {
  return panicking::try_(std::forward<F>(f));
}

// Continues unwinding with a payload, typically one that `catch_unwind`
// returned. The hook does not run again, so nothing is printed.
[[noreturn]] inline void resume_unwind(pilv::AnyBox payload) { panicking::vorn_panic_without_hook(std::move(payload)); }

}  // namespace nusk::panic
