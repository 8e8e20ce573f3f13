// The report of a body that returned an error.

#include "nusk/io/stdio.hpp"
#include "nusk/rt/main.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/str.hpp"

namespace nusk::rt::detail {

void report_error(vesh::fmt::ArgumentV1 error) {
  static constexpr vesh::str PIECES[] = {"Error: ", "\n"};
  const vesh::fmt::ArgumentV1 args[] = {error};
  io::_eprint(vesh::fmt::Arguments(PIECES, args));
}

}  // namespace nusk::rt::detail
