// A program outside the repository that finds the installed library and uses it.

#include "nusk/prelude.hpp"

using namespace nusk::literals;

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, []() -> nusk::Result<void, nusk::io::Error> {
    nusk::String text = nusk::fmt::format("outside project linked against libnusk: {} {:?}\n"_f, 7, "ok");
    VORN_TRY(nusk::io::stdout().write_all(text));
    return nusk::Ok();
  });
}
