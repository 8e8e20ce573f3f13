// Runs the scenario with known arguments and variables and checks what it
// printed through the library.
#include <gtest/gtest.h>

#include <string>

#include "process_driver.hpp"

namespace {

using test_support::check_cases;
using test_support::Ending;

// The empty argument must stay an element of its own. NUSK_GREETING listed without a value goes
// with Err(NotPresent), and bytes outside UTF-8 come out as \xFF escapes.
TEST(PlainMain, SeesItsArgumentsAndVariablesThroughTheLibrary) {
  check_cases({
      {"text", SCENARIO, {"print", "two words", "", "last"}, {}, Ending::exit(0), "",
       {"NUSK_GREETING=hello"},
       "before main: [\"print\", \"two words\", \"\", \"last\"]\n"
       "main: [\"print\", \"two words\", \"\", \"last\"]\n"
       "greeting: Ok(\"hello\")\n"},
      {"variable not set", SCENARIO, {"print"}, {}, Ending::exit(0), "", {"NUSK_GREETING"},
       "before main: [\"print\"]\nmain: [\"print\"]\ngreeting: Err(NotPresent)\n"},
      {"bytes that are not UTF-8", SCENARIO, {"raw", "a\xff", "\xfe"}, {}, Ending::exit(0), "",
       {"NUSK_RAW=x\xff"},
       "main: [\"raw\", \"a\\xFF\", \"\\xFE\"]\n"
       "var: Err(NotUnicode(\"x\\xFF\"))\n"
       "var_os: Some(\"x\\xFF\")\n"},
  });
}

// The scenario catches the panic and returns 3, so the process still ends by a normal exit. No
// output text is given here: args() starts with the program's path, which differs between builds.
TEST(PlainMain, TextArgumentsPanicOnBytesThatAreNotUtf8) {
  check_cases({
      {"one bad argument", SCENARIO, {"text", "fine", "b\xff"}, {}, Ending::exit(3),
       "thread '<unnamed>' panicked at 'called `Result::unwrap()` on an `Err` value: \"b\\xFF\"', {libloc}\n"
       "note: run with `VORN_BACKTRACE=1` environment variable to display a backtrace\n"},
  });
}

// The count after shutdown includes the program's name, which after_name() drops from the other
// lists, so 0 means that even the name is gone.
TEST(StartWithoutArguments, ShowsThemInsideAndForgetsThemAtShutDown) {
  check_cases({
      {"start", SCENARIO, {"start", "x"}, {}, Ending::exit(0), "", {},
       "inside: [\"start\", \"x\"]\nafter: 0 arguments\n"},
  });
}

}  // namespace
