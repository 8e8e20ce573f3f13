// `PanicInfo`: what a panic hook sees of a panic: its payload, its message
// and its location.
//
//   void hook(const vesh::panic::PanicInfo& info) {
//     if (const vesh::str* s = info.payload().downcast<vesh::str>()) ...;   // a static message
//     info.message();    // Some(args) for a formatted panic
//     info.location();   // Some(location), always in this library
//   }
//
// A new `PanicInfo` carries a placeholder payload of the empty type
// (`vesh::Unit`): the handler sets the real one only when the hook is about
// to run, so a formatted message is not rendered for nothing.
#pragma once

#include "vesh/any.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"

namespace vesh::fmt {
class Arguments;
}

namespace vesh::panic {

class PanicInfo {
 public:
  constexpr PanicInfo(const fmt::Arguments* message, const Location* location)
      : payload_{&PLACEHOLDER, any::AnyVTable::of<Unit>()}, message_(message), location_(location) {}

  // The payload, borrowed: a `vesh::str` for a static message, a
  // `pilv::String` for a formatted one, anything for `begin_panic`.
  any::AnyRef payload() const { return payload_; }
  void set_payload(any::AnyRef payload) { payload_ = payload; }

  // The formatted message, when the panic has one.
  Option<const fmt::Arguments&> message() const {
    if (message_ != nullptr) return *message_;
    return None;
  }
  // Always present in this library.
  Option<const Location&> location() const {
    if (location_ != nullptr) return *location_;
    return None;
  }

  // PanicInfo { payload: Any { .. }, message: Some(..), location: Location { .. } }
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

 private:
  static constexpr Unit PLACEHOLDER{};

  any::AnyRef payload_;
  const fmt::Arguments* message_;
  const Location* location_;
};

}  // namespace vesh::panic
