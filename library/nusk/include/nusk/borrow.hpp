// `nusk::Cow<nusk::str>`: text that is either borrowed or owned, the module
// `nusk::borrow`.
//
//   nusk::Cow<nusk::str> t = nusk::String::from_utf8_lossy(bytes);
//   t.is_borrowed();       // true when the bytes were valid UTF-8
//   nusk::str view = t;
//
// The type is the heap layer's (pilv/borrow/cow.hpp).
#pragma once

#include "nusk/string.hpp"
#include "pilv/borrow/cow.hpp"

namespace nusk::borrow {
using pilv::borrow::Cow;
}  // namespace nusk::borrow

namespace nusk {
using borrow::Cow;
}  // namespace nusk
