// `PanicInfo`: what a panic hook sees of a panic: its payload, its message
// and its location.
#pragma once

#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"

namespace vesh::fmt {
class Arguments;
}

namespace vesh::panic {

class PanicInfo {
 public:
  constexpr PanicInfo(const fmt::Arguments* message, const Location* location)
      : message_(message), location_(location) {}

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

 private:
  const fmt::Arguments* message_;
  const Location* location_;
};

}  // namespace vesh::panic
