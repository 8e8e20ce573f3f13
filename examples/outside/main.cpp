// A program outside the repository that finds the installed library and uses it.

#include <unistd.h>

#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/fmt/write.hpp"

namespace {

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
  int n = 7;
  const str pieces[] = {"outside project linked against libnusk: ", "\n"};
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(n)};
  return fmt::write(fmt::WriteRef(out), fmt::Arguments(pieces, args)).is_ok() ? 0 : 1;
}
