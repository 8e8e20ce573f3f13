// A program outside the repository that finds the installed library and uses it.

#include <unistd.h>

#include "nusk/rt/main.hpp"
#include "pilv/fmt/format.hpp"

using namespace vesh::literals;

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, [] {
    pilv::String text = pilv::fmt::format("outside project linked against libnusk: {} {:?}\n"_f, 7, "ok");
    return ::write(1, text.as_str().data(), text.len()) < 0 ? 1 : 0;
  });
}
