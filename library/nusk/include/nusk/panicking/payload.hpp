// The three payload kinds that the panic handler hands to the unwinder
// (`vesh::panic::BoxMeUp`).
//
//   begin_panic_::PanicPayload<vesh::str> p(vesh::str("boom"));   // a value of the panic's own type
//   begin_panic_handler::PanicPayload q(&args);                     // a formatted message, rendered lazily
//   vorn_panic_without_hook_::RewrapBox r(std::move(any_box));      // a payload resumed as it is
//   vesh::panic::BoxMeUp ref(p);
//   ref.get();        // borrow, for the hook
//   ref.take_box();   // move out, when unwinding starts
//
// A formatted message becomes text only when something asks for it (the
// hook's `get`, or `take_box`), and then only once. The modules carry a
// trailing underscore where a function of the same name stands beside them.
#pragma once

#include <utility>

#include "nusk/process/abort.hpp"
#include "pilv/boxed/any_box.hpp"
#include "pilv/string.hpp"
#include "vesh/any.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace vesh::fmt {
class Arguments;
}

namespace nusk::panicking {

namespace begin_panic_ {

// A value of the panic's own type. Lending or taking it once it is gone
// means the runtime lost track of the panic, so the process aborts.
template <class A>
class PanicPayload {
 public:
  explicit PanicPayload(A value) : inner_(std::move(value)) {}

  vesh::any::RawBox take_box() {
    if (VORN_UNLIKELY(inner_.is_none())) process::abort();
    return pilv::AnyBox::into_raw(pilv::AnyBox::new_(inner_.take().unwrap()));
  }
  vesh::any::AnyRef get() {
    if (VORN_UNLIKELY(inner_.is_none())) process::abort();
    return {&*inner_, vesh::any::AnyVTable::of<A>()};
  }

 private:
  vesh::Option<A> inner_;
};

}  // namespace begin_panic_

namespace begin_panic_handler {

// The message of a formatted panic, rendered into a `pilv::String` on first
// use. `take_box` leaves an empty String behind, which owns no memory.
class PanicPayload {
 public:
  explicit PanicPayload(const vesh::fmt::Arguments* inner) : inner_(inner) {}

  VORN_EXPORT vesh::any::RawBox take_box();
  VORN_EXPORT vesh::any::AnyRef get();

 private:
  pilv::String& fill();

  const vesh::fmt::Arguments* inner_;
  vesh::Option<pilv::String> string_;
};

}  // namespace begin_panic_handler

namespace vorn_panic_without_hook_ {

// A payload that was already boxed, resumed without a new box. `take_box`
// hands the box over and leaves a box of the empty type in its place.
class RewrapBox {
 public:
  explicit RewrapBox(pilv::AnyBox payload) : inner_(std::move(payload)) {}

  vesh::any::RawBox take_box() {
    return pilv::AnyBox::into_raw(std::exchange(inner_, pilv::AnyBox::new_(vesh::Unit{})));
  }
  vesh::any::AnyRef get() { return inner_.as_ref(); }

 private:
  pilv::AnyBox inner_;
};

}  // namespace vorn_panic_without_hook_

}  // namespace nusk::panicking
