// Backtrace scenarios, one per argument:
//   main       panics in main, two inlined functions deep
//   thread     panics in a spawned thread named "worker"; main goes on
//   twice      panics twice (each caught), so the note shows once
//   capture    prints a captured Backtrace (Display, alternate, Debug) on
//              standard output, then changes the variables and captures again
//   inlined    prints a forced capture taken two inlined functions deep
#include <cstdlib>
#include <cstring>

#include "nusk/backtrace.hpp"
#include "nusk/io/stdio.hpp"
#include "nusk/panic.hpp"
#include "nusk/rt/main.hpp"
#include "nusk/thread.hpp"
#include "pilv/string.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/panicking.hpp"

using namespace vesh::literals;

namespace {

// Inlined even without optimisation, so both are inlined frames of
// `holder`'s code.
[[gnu::always_inline]] inline void inlined_inner(int x) {
  if (x > 0) vesh::panicking::panic("boom");
}
[[gnu::always_inline]] inline void inlined_outer(int x) { inlined_inner(x); }

[[gnu::noinline]] void holder(int x) {
  inlined_outer(x);
  asm volatile("" ::: "memory");
}

[[gnu::always_inline]] inline nusk::backtrace::Backtrace capture_inner() {
  return nusk::backtrace::Backtrace::force_capture();
}
[[gnu::always_inline]] inline nusk::backtrace::Backtrace capture_outer() { return capture_inner(); }

[[gnu::noinline]] nusk::backtrace::Backtrace capture_holder() {
  nusk::backtrace::Backtrace bt = capture_outer();
  asm volatile("" ::: "memory");
  return bt;
}

}  // namespace

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, [&]() -> int {
    const char* scenario = argc > 1 ? argv[1] : "";
    if (std::strcmp(scenario, "main") == 0) {
      holder(argc);
    } else if (std::strcmp(scenario, "thread") == 0) {
      auto worker = nusk::thread::Builder().name(pilv::String::from("worker")).spawn([&] { holder(argc); }).unwrap();
      nusk::eprint("joined: {}\n"_f, std::move(worker).join().is_err());
    } else if (std::strcmp(scenario, "twice") == 0) {
      for (int i = 0; i < 2; ++i) (void)nusk::panic::catch_unwind([&] { holder(argc); });
    } else if (std::strcmp(scenario, "capture") == 0) {
      nusk::backtrace::Backtrace bt = nusk::backtrace::Backtrace::capture();
      nusk::println("status: {:?}"_f, bt.status());
      nusk::println("{}"_f, bt);
      nusk::println("debug: {:?}"_f, bt);
      // The decision was taken by the first capture.
      ::setenv("VORN_LIB_BACKTRACE", std::getenv("VORN_LIB_BACKTRACE") != nullptr &&
                                             std::strcmp(std::getenv("VORN_LIB_BACKTRACE"), "0") == 0
                                         ? "1"
                                         : "0",
               1);
      nusk::println("again: {:?}"_f, nusk::backtrace::Backtrace::capture().status());
    } else if (std::strcmp(scenario, "inlined") == 0) {
      nusk::backtrace::Backtrace bt = capture_holder();
      nusk::println("{}"_f, bt);
      nusk::println("{:#}"_f, bt);
    }
    return 0;
  });
}
