// Formatting into a new String.

#include "pilv/fmt/format.hpp"

#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/write.hpp"

namespace pilv::fmt {

string::String format(const vesh::fmt::Arguments& args) {
  string::String out = string::String::with_capacity(args.estimated_capacity());
  vesh::fmt::write(vesh::fmt::WriteRef(out), args).expect("a formatting trait implementation returned an error");
  return out;
}

}  // namespace pilv::fmt
