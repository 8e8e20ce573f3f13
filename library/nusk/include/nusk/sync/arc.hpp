// `nusk::sync::Arc<T>`, one value shared by every clone and freed with the
// last, and `Weak<T>`, a handle that does not keep the value alive.
//
//   auto a = nusk::sync::make_arc<Point>(1, 2);   // also nusk::make_arc
//   nusk::Arc<Point> b = a.clone();
//   nusk::Weak<Point> w = nusk::Arc<Point>::downgrade(a);
//
// The types are the heap layer's (pilv/sync/arc.hpp documents them).
#pragma once

#include "pilv/sync/arc.hpp"

namespace nusk::sync {
using pilv::sync::Arc;
using pilv::sync::make_arc;
using pilv::sync::Weak;
}  // namespace nusk::sync

namespace nusk {
using sync::Arc;
using sync::make_arc;
using sync::Weak;
}  // namespace nusk
