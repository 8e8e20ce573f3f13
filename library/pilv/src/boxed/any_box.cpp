// The Debug form of an erased value, which has no Debug of its own to use.

#include "pilv/boxed/any_box.hpp"

#include "vesh/fmt/formatter.hpp"

namespace pilv::boxed {

vesh::fmt::Result AnyBox::debug(vesh::fmt::Formatter& f) const { return f.pad("Any { .. }"); }

}  // namespace pilv::boxed
