// expect: spawn consumes the builder: write std::move\(builder\)\.spawn\(f\)
#include <utility>

#include "nusk/thread/builder.hpp"

void f() {
  nusk::thread::Builder b = nusk::thread::Builder().name(pilv::String::from("worker"));
  auto first = std::move(b).spawn([] {});
  nusk::thread::Builder c = nusk::thread::Builder().name(pilv::String::from("worker"));
  c.spawn([] {});
}
