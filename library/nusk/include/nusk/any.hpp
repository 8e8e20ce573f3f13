// The module `nusk::any`: the identity of a type (`TypeId`) and a borrowed
// value of a type known only at run time (`AnyRef`), what a panic payload
// is asked through.
//
//   nusk::any::TypeId::of<int>() == nusk::any::TypeId::of<int>();   // true
//   nusk::any::AnyRef r = payload.as_ref();                         // a nusk::AnyBox
//   if (const nusk::str* s = r.downcast<nusk::str>()) ...
//
// The owned form is `nusk::AnyBox` (nusk/boxed.hpp). The raw parts that
// travel through the unwinder (`vesh::any::RawBox`, `AnyVTable`) stay the
// freestanding layer's.
#pragma once

#include "vesh/any.hpp"

namespace nusk::any {
using vesh::any::AnyRef;
using vesh::any::TypeId;
}  // namespace nusk::any
