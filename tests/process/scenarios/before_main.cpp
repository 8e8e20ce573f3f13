// The library used before main: a static initialiser takes the thread's
// handle and catches a panic, then main runs under the start-up frame.
// Start-up keeps that handle and names it "main".
//
// Usage: before_main (no arguments).
#include <unistd.h>

#include <string>

#include "nusk/panic.hpp"
#include "nusk/rt/main.hpp"
#include "nusk/thread.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panicking.hpp"

namespace {

void say(const std::string& text) { (void)!write(2, text.data(), text.size()); }

const vesh::panic::Location HERE = vesh::panic::Location::internal_constructor("src/main", 3, 5);

std::string name_of(const nusk::thread::Thread& t) {
  vesh::Option<vesh::str> name = t.name();
  if (name.is_none()) return "<none>";
  return std::string(reinterpret_cast<const char*>(name->as_ptr()), name->len());
}

// Before main: the report of this panic makes the thread's record too.
const nusk::thread::Thread EARLY = [] {
  (void)nusk::panic::catch_unwind([] { vesh::panicking::panic("early", HERE); });
  nusk::thread::Thread t = nusk::thread::current();
  say("before main: " + name_of(t) + "\n");
  return t;
}();

}  // namespace

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, [] {
    nusk::thread::Thread now = nusk::thread::current();
    say("in main: " + name_of(now) + ", the handle from before: " + name_of(EARLY) + ", same id: " +
        (now.id() == EARLY.id() ? "yes" : "no") + "\n");
    vesh::panicking::panic("late", HERE);
  });
}
