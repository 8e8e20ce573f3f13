// Raising a panic: counting it, reporting it through the hook and handing it
// to the unwinder; and the landing side of the catching frames.

#include "nusk/panicking.hpp"

#include "hook_slot.hpp"
#include "nusk/panicking/panic_count.hpp"
#include "nusk/sys_common/util.hpp"
#include "panic_runtime/exception.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/panic/panic_info.hpp"

using namespace vesh::literals;

namespace nusk::panicking {

namespace {

// A thread in this state must not run anything more: no hook, no unwinding,
// no shut-down. The trap ends it before any lock or destructor is touched.
[[noreturn]] void trap(vesh::str message) {
  const vesh::str pieces[] = {message};
  sys_common::util::dumb_print(vesh::fmt::Arguments::new_const(pieces));
  __builtin_trap();
}

}  // namespace

void begin_panic(vesh::str msg, vesh::panic::Location loc) {
  begin_panic_::PanicPayload<vesh::str> payload(msg);
  sys_common::backtrace::__vorn_end_short_backtrace(
      [&] { vorn_panic_with_hook(vesh::panic::BoxMeUp(payload), vesh::None, loc); });
  __builtin_unreachable();
}

void begin_panic_fmt(const vesh::fmt::Arguments& args, vesh::panic::Location loc) {
  vesh::panic::PanicInfo info(&args, &loc);
  vorn_begin_unwind(&info);
}

void vorn_panic_with_hook(vesh::panic::BoxMeUp payload, vesh::Option<const vesh::fmt::Arguments&> message,
                          const vesh::panic::Location& location) {
  const vesh::usize panics = panic_count::increase();
  // The hook panicked while it reported a panic raised during unwinding:
  // running it once more could only panic again.
  if (VORN_UNLIKELY(panics > 2)) trap("thread panicked while processing panic. aborting.\n");

  vesh::panic::PanicInfo info(message.is_some() ? &*message : nullptr, &location);
  hook_slot::run(info, payload);

  // A destructor panicked while this thread unwound: two panics cannot
  // unwind at once, and the report is already out.
  if (VORN_UNLIKELY(panics > 1)) trap("thread panicked while panicking. aborting.\n");
  vorn_panic(&payload);
}

void vorn_panic_without_hook(pilv::AnyBox payload) {
  panic_count::increase();
  vorn_panic_without_hook_::RewrapBox rewrap(std::move(payload));
  vesh::panic::BoxMeUp ref(rewrap);
  vorn_panic(&ref);
}

pilv::AnyBox try_cleanup(_Unwind_Exception* exception) {
  pilv::AnyBox payload = pilv::AnyBox::from_raw(__vorn_panic_cleanup(exception));
  panic_count::decrease();
  return payload;
}

}  // namespace nusk::panicking

extern "C" void vorn_panic(vesh::panic::BoxMeUp* payload) {
  const vesh::u32 code = __vorn_start_panic(payload);
  nusk::sys_common::util::abort(vesh::fmt::format_args("failed to initiate panic, error {}"_f, code));
}
