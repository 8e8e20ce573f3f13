// `BoxMeUp`: the payload interface that the panic handler hands to the panic
// runtime. A payload can lend its value (`get`, for the panic hook) and move
// it out into a new owned box (`take_box`, when unwinding starts).
//
// A payload type is any type with these two members:
//
//   struct StaticPayload {
//     vesh::any::RawBox take_box();   // moves the value into a new box
//     vesh::any::AnyRef get();        // borrows the value
//   };
//   StaticPayload p{...};
//   vesh::panic::BoxMeUp payload(p);
//   __vorn_start_panic(&payload);
//
// `BoxMeUp` is a reference: the payload's address and its table of
// operations (destructor, size and alignment first, then `take_box` and
// `get`), so payloads are plain types without a virtual table. After
// `take_box` the payload is left empty.
#pragma once

#include <concepts>
#include <type_traits>

#include "vesh/any.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace vesh::panic {

template <class P>
concept Payload = requires(P& p) {
  { p.take_box() } -> std::same_as<any::RawBox>;
  { p.get() } -> std::same_as<any::AnyRef>;
};

struct BoxMeUpTable {
  void (*drop_in_place)(void* object);
  usize size;
  usize align;
  any::RawBox (*take_box)(void* object);
  any::AnyRef (*get)(void* object);
};

namespace detail {

template <class P>
struct BoxMeUpTableFor {
  static void drop_in_place(void* object) { static_cast<P*>(object)->~P(); }
  static any::RawBox take_box(void* object) { return static_cast<P*>(object)->take_box(); }
  static any::AnyRef get(void* object) { return static_cast<P*>(object)->get(); }
  static constexpr BoxMeUpTable table{&drop_in_place, sizeof(P), alignof(P), &take_box, &get};
};

}  // namespace detail

class BoxMeUp {
 public:
  template <Payload P>
    requires(!std::is_same_v<std::remove_cv_t<P>, BoxMeUp>)
  constexpr BoxMeUp(P& payload) : object_(&payload), table_(&detail::BoxMeUpTableFor<P>::table) {}
  constexpr BoxMeUp(void* object, const BoxMeUpTable* table) : object_(object), table_(table) {}

  any::RawBox take_box() const { return table_->take_box(object_); }
  any::AnyRef get() const { return table_->get(object_); }

  void* object() const { return object_; }
  const BoxMeUpTable* table() const { return table_; }

 private:
  void* object_;
  const BoxMeUpTable* table_;
};

}  // namespace vesh::panic
