// `AnyBox`: an owned value of a type known only at run time, such as the
// payload of a panic that a thread's joiner receives.
//
//   pilv::AnyBox payload = pilv::AnyBox::new_(vesh::str("boom"));
//   if (const vesh::str* s = payload.downcast<vesh::str>()) { ... }
//   vesh::any::RawBox raw = pilv::AnyBox::into_raw(std::move(payload));   // the caller owns it
//
// The storage comes from the global allocator (a type without state has
// none); dropping the box destroys the value through its type table and
// frees it.
#pragma once

#include <new>
#include <utility>

#include "pilv/alloc/global.hpp"
#include "vesh/any.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace pilv::boxed {

class AnyBox {
 public:
  template <class T>
  static AnyBox new_(T value) {
    using vesh::any::AnyVTable;
    const AnyVTable* table = AnyVTable::of<T>();
    alloc::Layout layout = alloc::Layout::new_<T>();
    void* p;
    if (table->size == 0) {
      p = layout.dangling();
    } else {
      p = alloc::alloc(layout);
      if (VORN_UNLIKELY(p == nullptr)) alloc::handle_alloc_error(layout);
    }
    new (p) T(std::move(value));
    return from_raw(vesh::any::RawBox{p, table});
  }
  // Takes over raw parts whose storage came from the global allocator.
  static AnyBox from_raw(vesh::any::RawBox raw) { return AnyBox(raw); }
  static vesh::any::RawBox into_raw(AnyBox b) { return std::exchange(b.raw_, vesh::any::RawBox{nullptr, nullptr}); }

  AnyBox(AnyBox&& other) noexcept : raw_(std::exchange(other.raw_, vesh::any::RawBox{nullptr, nullptr})) {}
  // `other` may live inside the value this box lets go of (a payload that
  // wraps another: `b = std::move(*b.downcast<AnyBox>())`), so it is taken
  // before that value dies.
  AnyBox& operator=(AnyBox&& other) noexcept {
    if (this != &other) {
      AnyBox old(std::exchange(raw_, std::exchange(other.raw_, vesh::any::RawBox{nullptr, nullptr})));
    }
    return *this;
  }
  AnyBox(const AnyBox&) = delete;
  AnyBox& operator=(const AnyBox&) = delete;
  // Never throws: a panic escaping the value's destructor ends the process.
  ~AnyBox() { release(); }

  template <class T>
  bool is() const {
    return raw_.is<T>();
  }
  // The value as a T, or null when it is something else.
  template <class T>
  T* downcast() const {
    return raw_.downcast<T>();
  }
  vesh::any::AnyRef as_ref() const { return raw_.as_ref(); }

  // "Any { .. }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  explicit AnyBox(vesh::any::RawBox raw) : raw_(raw) {}

  void release() {
    vesh::any::RawBox raw = std::exchange(raw_, vesh::any::RawBox{nullptr, nullptr});
    if (raw.vtable == nullptr) return;
    // The storage is freed even when the destructor panics.
    struct Free {
      vesh::any::RawBox raw;
      ~Free() {
        if (raw.vtable->size != 0)
          alloc::dealloc(static_cast<vesh::u8*>(raw.data),
                         alloc::Layout::from_size_align_unchecked(raw.vtable->size, raw.vtable->align));
      }
    } guard{raw};
    raw.vtable->drop_in_place(raw.data);
  }

  vesh::any::RawBox raw_;
};

}  // namespace pilv::boxed

namespace pilv {
using boxed::AnyBox;
}  // namespace pilv
