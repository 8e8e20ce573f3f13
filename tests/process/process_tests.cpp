// Runs the scenario programs in fresh processes and checks how each ends:
// its exit status or terminating signal and the exact text on standard error.
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process_driver.hpp"

namespace {

using test_support::Case;
using test_support::check_cases;
using test_support::Ending;

// Each row names the closed descriptors twice, in the scenario's argument and in the list beside
// it, and the two must agree: "02" goes with {0, 2}.
TEST(StartUp, ClosedStandardDescriptorsAreReopenedOnDevNull) {
  // std_fds exits 0 when each closed descriptor was refilled with /dev/null
  // (read-write, inherited across exec), the open ones were kept, and a
  // later open no longer lands on a standard descriptor.
  check_cases({
      {"all three closed", SCENARIO_STD_FDS, {"012"}, {0, 1, 2}, Ending::exit(0), ""},
      {"only 1 closed", SCENARIO_STD_FDS, {"1"}, {1}, Ending::exit(0), ""},
      {"0 and 2 closed", SCENARIO_STD_FDS, {"02"}, {0, 2}, Ending::exit(0), ""},
      {"none closed", SCENARIO_STD_FDS, {""}, {}, Ending::exit(0), ""},
  });
}

// The scenario closes the read end before it writes one byte, so exit 0 means that write returned
// -1 with EPIPE. The row without init needs SIGPIPE at its default action in the child: an ignored
// signal stays ignored across exec, and the write would then fail instead of killing.
TEST(StartUp, BrokenPipeIsAnErrorNotADeath) {
  check_cases({
      {"after init", SCENARIO_SIGPIPE, {"init"}, {}, Ending::exit(0), ""},
      // Shows that the scenario can tell: without init the write kills.
      {"without init", SCENARIO_SIGPIPE, {"none"}, {}, Ending::signal(SIGPIPE), ""},
  });
}

// For a thread whose record holds no name: the "thread" mode registers its thread with None. Panic
// reports write '<unnamed>' for such a thread, so the two texts are not interchangeable.
constexpr const char* OVERFLOW_REPORT =
    "\nthread '<unknown>' has overflowed its stack\nfatal runtime error: stack overflow\n";
// The name comes from the record that the scenario's start_up() sets for the main thread.
constexpr const char* MAIN_OVERFLOW_REPORT =
    "\nthread 'main' has overflowed its stack\nfatal runtime error: stack overflow\n";
// The name is the one that the "named_thread" mode gives to the thread Builder.
constexpr const char* WORKER_OVERFLOW_REPORT =
    "\nthread 'worker' has overflowed its stack\nfatal runtime error: stack overflow\n";

// Only an overflow is reported and turned into SIGABRT. The null write and the access past a
// file's end must still die by their own signal with nothing printed, which shows that the handler
// tells a guard-page hit from other faults.
TEST(StackOverflow, FaultsEndTheProcessAsTheyShould) {
  // In the last row the loader is the program and the scenario's path its first argument. The
  // loader drops itself from the argument list, so the scenario still finds "main" in argv[1].
  check_cases({
      {"main thread overflow", SCENARIO_STACK_OVERFLOW, {"main"}, {}, Ending::signal(SIGABRT), MAIN_OVERFLOW_REPORT},
      {"spawned thread overflow", SCENARIO_STACK_OVERFLOW, {"thread"}, {}, Ending::signal(SIGABRT), OVERFLOW_REPORT},
      {"named thread overflow", SCENARIO_STACK_OVERFLOW, {"named_thread"}, {}, Ending::signal(SIGABRT),
       WORKER_OVERFLOW_REPORT},
      {"null write", SCENARIO_STACK_OVERFLOW, {"null"}, {}, Ending::signal(SIGSEGV), ""},
      {"access beyond a file's end", SCENARIO_STACK_OVERFLOW, {"sigbus"}, {}, Ending::signal(SIGBUS), ""},
      {"own alternate stack", SCENARIO_STACK_OVERFLOW, {"own_altstack"}, {}, Ending::signal(SIGABRT),
       MAIN_OVERFLOW_REPORT},
      // The loader's own file name is what the kernel put on the stack, so
      // start-up takes the main stack's extent from the C library instead.
      {"main thread overflow, started through the dynamic loader", "/lib64/ld-linux-x86-64.so.2",
       {SCENARIO_STACK_OVERFLOW, "main"}, {}, Ending::signal(SIGABRT), MAIN_OVERFLOW_REPORT},
  });
}

// The program sets its handlers before start-up. Status 7 can only come from its own SIGSEGV
// handler, which calls _exit(7) after the null write; a failed check inside the scenario would
// print a line and exit 1.
TEST(StackOverflow, LeavesTheProgramsOwnSignalSetUpAlone) {
  check_cases({
      {"own SIGSEGV handler", SCENARIO_STACK_OVERFLOW, {"own_handler"}, {}, Ending::exit(7), "own handler\n"},
      {"both signals the program's", SCENARIO_STACK_OVERFLOW, {"all_own"}, {}, Ending::exit(0), ""},
  });
}

// The scenario checks itself, so exit 0 with empty output is the whole proof. It looks at the main
// thread's stack again after a thread has released its own, and calls cleanup twice, so the second
// call must do no harm.
TEST(StackOverflow, AlternateStacksAreMadeAndReleased) {
  check_cases({
      {"main and thread stacks", SCENARIO_STACK_OVERFLOW, {"lifecycle"}, {}, Ending::exit(0), ""},
  });
}

// Expected after a process's first report when VORN_BACKTRACE is unset or 0; later reports come
// without it.
constexpr const char* NOTE = "note: run with `VORN_BACKTRACE=1` environment variable to display a backtrace\n";

// The default place is the fixed location at which the scenarios raise most panics: report("main",
// "boom") gives "thread 'main' panicked at 'boom', src/main:3:5" and a newline. Callers pass
// "{loc}" or "{libloc}" where a panic is raised elsewhere; the marker is copied unchanged.
std::string report(const std::string& thread, const std::string& message, const std::string& at = "src/main:3:5") {
  return "thread '" + thread + "' panicked at '" + message + "', " + at + "\n";
}

// Cases whose expected text is built at run time.
struct PanicCase {
  const char* name;
  std::vector<std::string> args;
  Ending ending;
  std::string err;
  // Entries have the form NAME=value. "VORN_BACKTRACE=" sets the variable to an empty string,
  // which is a different case from leaving it out.
  std::vector<std::string> env = {};
};

void check_panic_cases(const std::vector<PanicCase>& cases) {
  std::vector<Case> plain;
  // By reference, because c_str() points into the case itself; a copy would be destroyed at the
  // end of each step. `cases` outlives the check_cases call below, so the pointers stay valid.
  for (const PanicCase& c : cases)
    plain.push_back({c.name, SCENARIO_PANICS, c.args, {}, c.ending, c.err.c_str(), c.env});
  check_cases(plain);
}

// Only the low eight bits of an exit code reach the parent, so -1 arrives as 255. In the Err case
// VORN_TRY returns before the "parsed" line, but the at-exit closure was registered earlier and
// still runs.
TEST(StartUp, MainsExitCodeBecomesTheProcessStatus) {
  check_panic_cases({
      {"returns 3", {"return3"}, Ending::exit(3), ""},
      {"returns -1", {"return_minus_one"}, Ending::exit(255), ""},
      {"returns Ok", {"result_ok"}, Ending::exit(0), "parsed 1\nat exit ran\n"},
      {"returns an Err: its Debug form, exit code 1, shut-down still runs",
       {"result_err"},
       Ending::exit(1),
       "Error: ParseError { at: 3 }\nat exit ran\n"},
  });
}

// "at exit ran" is expected only where the scenario registers that closure. The unnamed thread's
// process exits 0 because its main turns the Err from join into 0. In the last case the panic
// comes before nusk::rt::start, so the thread has no name yet and no frame catches.
TEST(Panic, ReportNoteAndExitCode) {
  const std::string boom = report("main", "boom");
  check_panic_cases({
      {"main panics: 101, reported once, at-exit closures still run",
       {"panic"},
       Ending::exit(101),
       boom + NOTE + "at exit ran\n"},
      {"VORN_BACKTRACE=0 still shows the note",
       {"panic"},
       Ending::exit(101),
       boom + NOTE + "at exit ran\n",
       {"VORN_BACKTRACE=0"}},
      {"VORN_BACKTRACE set: a backtrace, no note", {"panic"}, Ending::exit(101),
       boom + "{backtrace}at exit ran\n", {"VORN_BACKTRACE=1"}},
      {"VORN_BACKTRACE set but empty: a backtrace, no note", {"panic"}, Ending::exit(101),
       boom + "{backtrace}at exit ran\n", {"VORN_BACKTRACE="}},
      {"formatted message", {"panic_formatted"}, Ending::exit(101), report("main", "1 + 2 = 3", "{loc}") + NOTE},
      {"payload that is not text", {"non_text_payload"}, Ending::exit(101), report("main", "Box<Any>") + NOTE},
      {"second panic prints no note",
       {"second_panic"},
       Ending::exit(101),
       report("main", "first") + NOTE + report("main", "second")},
      {"resumed panic is not reported again", {"resume"}, Ending::exit(101), boom + NOTE},
      {"unnamed spawned thread", {"unnamed_thread"}, Ending::exit(0), report("<unnamed>", "boom") + NOTE},
      {"no frame catches",
       {"panic_outside_start"},
       Ending::signal(SIGABRT),
       report("<unnamed>", "boom") + NOTE + "fatal runtime error: failed to initiate panic, error 5\n"},
  });
}

// The early panic creates the thread's record without a name, and start-up then names that same
// record, so the old handle reads "main" too. The early report has already used up the note, so
// the late one has none.
TEST(StartUp, AThreadUsedBeforeMainIsNamedMain) {
  const std::string err = report("<unnamed>", "early") + NOTE + "before main: <none>\n" +
                          "in main: main, the handle from before: main, same id: yes\n" + report("main", "late");
  check_cases({{"handle taken and panic caught in a static initialiser", SCENARIO_BEFORE_MAIN, {}, {},
                Ending::exit(101), err.c_str()}});
}

// The hook counts its calls. With "once", the second call only prints and returns, and the abort
// follows; with "always", the second call panics too, and the abort comes without a third call, so
// both cases show two hook lines.
TEST(Panic, NestedPanicsAbortByTrap) {
  check_panic_cases({
      {"destructor panics while unwinding",
       {"drop_panics_while_unwinding"},
       Ending::signal(SIGILL),
       // The second report carries a full backtrace whatever the variable says.
       report("main", "first") + NOTE + report("main", "second") + "{backtrace}thread panicked while panicking. aborting.\n"},
      {"hook panics once: it reports its own panic, then abort",
       {"hook_panics_once"},
       Ending::signal(SIGILL),
       "hook: boom\nhook: in hook\nthread panicked while panicking. aborting.\n"},
      {"hook panics again while reporting that",
       {"hook_panics_always"},
       Ending::signal(SIGILL),
       "hook: boom\nhook: in hook\nthread panicked while processing panic. aborting.\n"},
      {"set_hook while unwinding",
       {"set_hook_while_unwinding"},
       Ending::signal(SIGILL),
       report("main", "boom") + NOTE + report("main", "cannot modify the panic hook from a panicking thread", "{loc}") +
           "{backtrace}thread panicked while panicking. aborting.\n"},
  });
}

// In the second case the handler ends without a rethrow, which destroys the exception, and that is
// where the process aborts; the scenario's `return 0` is not reached.
TEST(Panic, ForeignExceptionsAndCatchAllAreFatal) {
  check_panic_cases({
      {"C++ exception reaches catch_unwind",
       {"foreign_exception"},
       Ending::signal(SIGABRT),
       "fatal runtime error: Vorn cannot catch foreign exceptions\n"},
      {"catch (...) swallows a panic",
       {"catch_all"},
       Ending::signal(SIGABRT),
       report("main", "boom") + NOTE + "swallowed\nfatal runtime error: Vorn panics must be rethrown\n"},
  });
}

TEST(Panic, StoppedByCxxItAbortsNeverFaults) {
  // The terminate handler finds no C++ type in front of the exception, says
  // so and aborts.
  const std::string ending =
      report("main", "boom", "{loc}") + NOTE + "terminate called without an active exception\n";
  // `ending` lives until the test ends, so all the entries can share its pointer.
  std::vector<Case> cases;
  for (const char* path : {SCENARIO_TERMINATE_O0, SCENARIO_TERMINATE_O2}) {
    cases.push_back({"crosses a noexcept function", path, {"noexcept"}, {}, Ending::signal(SIGABRT), ending.c_str()});
    cases.push_back(
        {"catch (...) calls std::terminate", path, {"catch_all"}, {}, Ending::signal(SIGABRT), ending.c_str()});
  }
  check_cases(cases);
}

// libstdc++'s terminate handler speaks last; a panic is no C++ exception
// it could name.
constexpr const char* TERMINATE = "terminate called without an active exception\n";

// The temporary pushed into the vector is disarmed by the move, so only the stored element panics.
// Neither "survived" nor "at exit ran" is expected, since std::terminate skips the shut-down.
TEST(Panic, LeavingANothrowDestructorTerminatesAfterTheReport) {
  check_panic_cases({
      {"an element's destructor panics while a vector is dropped",
       {"element_drop_panics"},
       Ending::signal(SIGABRT),
       report("main", "in drop") + NOTE + TERMINATE},
  });
}

TEST(ShutDown, ExitAndTheAtExitQueue) {
  std::string chain;
  // Closure n registers closure n + 1 while the queue drains. The tenth still runs but its
  // registration is refused, so the output stops at "closure 10" and "closed at 10".
  for (int i = 1; i <= 10; ++i) chain += "closure " + std::to_string(i) + "\n";
  // In the first case main is waiting in join when the thread exits the process, so "main went on"
  // must not appear. In the last, both drains run before start-up, hence "<unnamed>" and no frame
  // to catch the panic.
  check_panic_cases({
      {"process::exit from a thread runs shut-down once", {"exit_from_thread"}, Ending::exit(2), "at exit ran\n"},
      {"one pass per registration from a closure, ten in all",
       {"at_exit_passes"},
       Ending::exit(0),
       chain + "closed at 10\n"},
      {"a panicking closure leaves the rest unrun",
       {"at_exit_panics"},
       Ending::signal(SIGABRT),
       report("main", "in at exit") + NOTE + "fatal runtime error: failed to initiate panic, error 5\n"},
      {"a second drain panics",
       {"drain_twice"},
       Ending::signal(SIGABRT),
       report("<unnamed>", "assertion failed: queue != DONE", "{libloc}") + NOTE +
           "fatal runtime error: failed to initiate panic, error 5\n"},
  });
}

TEST(ShutDown, ProcessWideCellsOutliveTheirDestructors) {
  // Ends in a newline of its own, so the pieces of `err` that finish with it add none.
  const std::string text = "a value that outlives main and every exit step\n";
  const std::string err = "main: " + text + "thread: " + text + "thread: " + text + "thread done: yes\n" +
                          "destructor: " + text + "destructor: " + text + "destructor: " + text;
  check_cases({{"read after main by a thread, an exit handler and a destructor", SCENARIO_STATICS, {}, {},
                Ending::exit(0), err.c_str()}});
}

}  // namespace
