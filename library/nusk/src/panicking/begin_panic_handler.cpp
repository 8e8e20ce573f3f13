// The panic handler that the freestanding layer calls, and the lazily
// formatted payload of its panics.

#include <utility>

#include "nusk/panicking.hpp"
#include "nusk/panicking/payload.hpp"
#include "nusk/sys_common/backtrace.hpp"
#include "pilv/boxed/any_box.hpp"
#include "pilv/string.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/write.hpp"
#include "vesh/panic/panic_info.hpp"
#include "vesh/panicking.hpp"

namespace nusk::panicking::begin_panic_handler {

pilv::String& PanicPayload::fill() {
  if (string_.is_none()) {
    pilv::String s = pilv::String::with_capacity(inner_->estimated_capacity());
    // A String never fails; an error from a formatting function leaves the
    // text as far as it got, which is still the best report there is.
    (void)vesh::fmt::write(vesh::fmt::WriteRef(s), *inner_);
    string_ = vesh::Option<pilv::String>(std::move(s));
  }
  return *string_;
}

vesh::any::RawBox PanicPayload::take_box() {
  pilv::String contents = std::exchange(fill(), pilv::String());
  return pilv::AnyBox::into_raw(pilv::AnyBox::new_(std::move(contents)));
}

vesh::any::AnyRef PanicPayload::get() { return {&fill(), vesh::any::AnyVTable::of<pilv::String>()}; }

}  // namespace nusk::panicking::begin_panic_handler

extern "C" void vorn_begin_unwind(const vesh::panic::PanicInfo* info) {
  using namespace nusk::panicking;
  const vesh::panic::Location& location = info->location().unwrap();
  const vesh::fmt::Arguments& message = info->message().unwrap();
  begin_panic_handler::PanicPayload payload(&message);
  nusk::sys_common::backtrace::__vorn_end_short_backtrace(
      [&] { vorn_panic_with_hook(vesh::panic::BoxMeUp(payload), message, location); });
  __builtin_unreachable();
}
