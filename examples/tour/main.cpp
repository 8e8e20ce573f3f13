// A tour of what the library can do, printed as readable text.

#include <unistd.h>

#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/fmt/write.hpp"

namespace {

// Standard output arrives with the I/O layer; until then the tour writes
// straight to descriptor 1.
struct Stdout {
  vesh::fmt::Result write_str(vesh::str s) {
    if (::write(1, s.data(), s.len()) < 0) return vesh::Err(vesh::fmt::Error{});
    return vesh::Ok();
  }
};

}  // namespace

int main() {
  using namespace vesh;
  Stdout out;
  int answer = 42;
  const str pieces[] = {"the answer is ", "\n"};
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(answer)};
  (void)fmt::write(fmt::WriteRef(out), fmt::Arguments(pieces, args));
  return 0;
}
