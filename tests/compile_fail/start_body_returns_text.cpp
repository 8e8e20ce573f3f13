// expect: the body returns an exit code, nothing, or a Result<void, E>
#include "nusk/rt/main.hpp"

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, [] { return "done"; });
}
