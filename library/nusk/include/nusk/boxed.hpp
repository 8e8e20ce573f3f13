// `nusk::Box<T>`, one value owned on the heap (also `Box<T[]>` and
// `Box<str>`), and the module `nusk::boxed` with the erased boxes
// `AnyBox` (a value of any type, such as a panic payload) and `FnOnceBox`
// (a closure called at most once).
//
//   nusk::Box<int> b(5);
//   auto p = nusk::Box<Point>::make(1, 2);        // constructs in place
//   nusk::AnyBox payload = nusk::AnyBox::new_(nusk::str("boom"));
//
// The types are the heap layer's (pilv/boxed.hpp, pilv/boxed/*.hpp).
#pragma once

#include "pilv/boxed.hpp"
#include "pilv/boxed/any_box.hpp"
#include "pilv/boxed/boxed_slice.hpp"
#include "pilv/boxed/boxed_str.hpp"
#include "pilv/boxed/fn_once.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"

namespace nusk::boxed {
using pilv::boxed::AnyBox;
using pilv::boxed::Box;
using pilv::boxed::FnOnceBox;
}  // namespace nusk::boxed

namespace nusk {
using boxed::AnyBox;
using boxed::Box;
using boxed::FnOnceBox;
}  // namespace nusk
