// Panics and the program frame, one scenario per argument.
//
// Usage: panics SCENARIO. Each runs its main through nusk::rt::start (the
// result_* ones with a body that returns a Result). Marks
// written with `say` go straight to descriptor 2, so the driver sees them
// in order with the panic reports. Most panics are raised at the fixed
// location src/main:3:5 so that the expected reports are exact.
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

#include "nusk/panic.hpp"
#include "nusk/process/exit.hpp"
#include "nusk/rt/main.hpp"
#include "nusk/sys_common/at_exit.hpp"
#include "nusk/sys_common/at_exit_imp.hpp"
#include "nusk/thread.hpp"
#include "pilv/vec.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/result.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/panicking.hpp"
#include "vesh/panicking/panic_format.hpp"

namespace {

using vesh::panic::Location;

const Location HERE = Location::internal_constructor("src/main", 3, 5);

void say(const std::string& text) { (void)!write(2, text.data(), text.size()); }

[[noreturn]] void panic_here(const char* message) { vesh::panicking::panic(message, HERE); }

void say_at_exit() {
  (void)nusk::sys_common::at_exit([] { say("at exit ran\n"); });
}

// Panics from its destructor, which may run during unwinding.
struct PanicsOnDrop {
  ~PanicsOnDrop() { panic_here("second"); }
};

// A type that lets a panic leave its destructor, as a C++ type may; a
// moved-from one is quiet.
struct PanicsOnDropOutward {
  bool armed = true;
  PanicsOnDropOutward() = default;
  PanicsOnDropOutward(PanicsOnDropOutward&& o) noexcept : armed(std::exchange(o.armed, false)) {}
  ~PanicsOnDropOutward() noexcept(false) {
    if (armed) panic_here("in drop");
  }
};

struct SetsHookOnDrop {
  ~SetsHookOnDrop() {
    nusk::panic::set_hook([](const nusk::panic::PanicInfo&) {});
  }
};

// A closure that registers the next one while the queue drains, up to
// number 11: shows which pass runs what and when the registry closes.
void chain(int n) {
  say("closure " + std::to_string(n) + "\n");
  if (n == 11) return;
  if (nusk::sys_common::at_exit([n] { chain(n + 1); }).is_err()) say("closed at " + std::to_string(n) + "\n");
}

// An error with a Debug form, for bodies that return a Result.
struct ParseError {
  int at;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.debug_struct("ParseError").field("at", at).finish(); }
};

vesh::Result<int, ParseError> parse(const std::string& text) {
  if (text == "ok") return vesh::Ok(1);
  return vesh::Err(ParseError{3});
}

// The body of the result_* scenarios: fails through VORN_TRY unless told
// "ok".
vesh::Result<void, ParseError> run_fallible(const std::string& input) {
  say_at_exit();
  int n = VORN_TRY(parse(input));
  say("parsed " + std::to_string(n) + "\n");
  return vesh::Ok();
}

int run(const std::string& scenario) {
  if (scenario == "return3") return 3;
  if (scenario == "return_minus_one") return -1;
  if (scenario == "panic") {
    say_at_exit();
    panic_here("boom");
  }
  if (scenario == "panic_formatted") {
    using namespace vesh::literals;
    vesh::panicking::panic("{} + {} = {}"_f, 1, 2, 3);
  }
  if (scenario == "non_text_payload") nusk::panicking::begin_panic(42, HERE);
  if (scenario == "second_panic") {
    (void)nusk::panic::catch_unwind([] { panic_here("first"); });
    panic_here("second");
  }
  if (scenario == "resume") {
    auto caught = nusk::panic::catch_unwind([] { panic_here("boom"); });
    nusk::panic::resume_unwind(std::move(caught).unwrap_err());
  }
  if (scenario == "drop_panics_while_unwinding") {
    PanicsOnDrop guard;
    panic_here("first");
  }
  if (scenario == "hook_panics_once" || scenario == "hook_panics_always") {
    static bool always = scenario == "hook_panics_always";
    nusk::panic::set_hook([](const nusk::panic::PanicInfo& info) {
      static int calls = 0;
      vesh::str text = nusk::panic::payload_as_str(info.payload()).unwrap_or("?");
      say("hook: " + std::string(reinterpret_cast<const char*>(text.as_ptr()), text.len()) + "\n");
      if (calls++ == 0 || always) panic_here("in hook");
    });
    panic_here("boom");
  }
  if (scenario == "element_drop_panics") {
    // The vector's destructor does not throw, so the panic ends the
    // process there, after its report.
    say_at_exit();
    {
      pilv::Vec<PanicsOnDropOutward> v;
      v.push(PanicsOnDropOutward{});
    }
    say("survived\n");
    return 0;
  }
  if (scenario == "set_hook_while_unwinding") {
    SetsHookOnDrop guard;
    panic_here("boom");
  }
  if (scenario == "foreign_exception") {
    (void)nusk::panic::catch_unwind([] { throw 5; });
    return 0;
  }
  if (scenario == "catch_all") {
    try {
      panic_here("boom");
    } catch (...) {
      say("swallowed\n");
    }
    return 0;
  }
  if (scenario == "exit_from_thread") {
    say_at_exit();
    auto handle = nusk::thread::spawn([] { nusk::process::exit(2); });
    (void)std::move(handle).join();
    say("main went on\n");
    return 0;
  }
  if (scenario == "unnamed_thread") {
    auto r = nusk::thread::spawn([] { panic_here("boom"); }).join();
    return r.is_err() ? 0 : 1;
  }
  if (scenario == "at_exit_passes") {
    (void)nusk::sys_common::at_exit([] { chain(1); });
    return 0;
  }
  if (scenario == "at_exit_panics") {
    (void)nusk::sys_common::at_exit([] { panic_here("in at exit"); });
    (void)nusk::sys_common::at_exit([] { say("never\n"); });
    return 0;
  }
  say("unknown scenario\n");
  return 99;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario = argc > 1 ? argv[1] : "";
  // Before the frame exists no frame catches a panic.
  if (scenario == "panic_outside_start") panic_here("boom");
  if (scenario == "drain_twice") {
    nusk::sys_common::at_exit_imp::cleanup();
    nusk::sys_common::at_exit_imp::cleanup();
  }
  if (scenario == "result_ok") return nusk::rt::start(argc, argv, [] { return run_fallible("ok"); });
  if (scenario == "result_err") return nusk::rt::start(argc, argv, [] { return run_fallible("x"); });
  return nusk::rt::start(argc, argv, [&] { return run(scenario); });
}
