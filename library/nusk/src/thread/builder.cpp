// The thread builder's Debug form.

#include "nusk/thread/builder.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"

namespace nusk::thread {

namespace fmt = vesh::fmt;

// Fields print in the order of the calls, and the result of finish() is the result of the whole
// form.
fmt::Result Builder::debug(fmt::Formatter& f) const {
  return f.debug_struct("Builder").field("name", name_).field("stack_size", stack_size_).finish();
}

}  // namespace nusk::thread
