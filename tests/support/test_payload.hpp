// A panic payload for tests that counts what happens to it: how often it was
// taken out of its `BoxMeUp` and how often the boxed value was destroyed.
//
//   test_support::PayloadCounts counts;
//   test_support::TestPayload payload{&counts, 42};
//   vesh::panic::BoxMeUp ref(payload);
//   __vorn_start_panic(&ref);
//   ...
//   test_support::free_box(box);   // destroys the value once and frees it
#pragma once

#include <cstdlib>
#include <new>

#include "vesh/any.hpp"
#include "vesh/panic/box_me_up.hpp"

namespace test_support {

struct PayloadCounts {
  int taken = 0;
  int dropped = 0;
};

// The boxed value.
struct Message {
  int value;
  PayloadCounts* counts;
  ~Message() { ++counts->dropped; }
};

struct TestPayload {
  PayloadCounts* counts;
  int value;

  vesh::any::RawBox take_box() {
    ++counts->taken;
    void* p = std::malloc(sizeof(Message));
    return {new (p) Message{value, counts}, vesh::any::AnyVTable::of<Message>()};
  }
  vesh::any::AnyRef get() { return {this, vesh::any::AnyVTable::of<TestPayload>()}; }
};

// What the owner of a payload box does with it.
inline void free_box(vesh::any::RawBox box) {
  box.vtable->drop_in_place(box.data);
  if (box.vtable->size != 0) std::free(box.data);
}

}  // namespace test_support
