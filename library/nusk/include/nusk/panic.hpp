// Catching panics, resuming them and replacing the panic hook.
//
//   vesh::Result<int, pilv::AnyBox> r = nusk::panic::catch_unwind([] {
//     vesh::panicking::panic("boom");
//     return 1;
//   });
//   if (r.is_err()) {
//     pilv::AnyBox payload = std::move(r).unwrap_err();
//     vesh::Option<vesh::str> text = nusk::panic::payload_as_str(payload.as_ref());   // Some("boom")
//     payload.is<pilv::String>();   // formatted messages are Strings, begin_panic("..") gives a vesh::str
//     nusk::panic::resume_unwind(std::move(payload));   // on up, without a second report
//   }
//
//   nusk::panic::set_hook([](const vesh::panic::PanicInfo& info) { ... });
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

#include "nusk/panicking.hpp"
#include "nusk/panicking/hook.hpp"
#include "pilv/boxed/any_box.hpp"
#include "vesh/config.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panic/panic_info.hpp"

namespace nusk::panic {

using panicking::Hook;
using panicking::payload_as_str;
using panicking::set_hook;
using panicking::take_hook;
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
