// The standard streams as whole processes see them: closed descriptors, the
// flush at exit, printing from threads, capture, shared handles. Runs the
// scenario program and checks how it ends and what it wrote. ThreadSanitizer
// runs these too (label "threads").
#include <sys/wait.h>

#include <string>

#include <gtest/gtest.h>

#include "process_driver.hpp"

namespace {

using test_support::check_cases;
using test_support::Ending;
using test_support::Outcome;
using test_support::run;

// An empty stdout field leaves standard output unchecked, so the two closed-descriptor cases judge
// only the exit code and the text on standard error. The other three expect nothing on standard
// error and compare standard output exactly, which shows a lost or doubled flush.
TEST(StandardStreams, ClosedDescriptorsAndTheExitFlush) {
  check_cases({
      {"printing with descriptor 1 closed succeeds silently", SCENARIO, {"closed_stdout"}, {1}, Ending::exit(0),
       "survived\n"},
      {"reading with descriptor 0 closed gives 0 bytes", SCENARIO, {"closed_stdin"}, {0}, Ending::exit(0),
       "read 0 and 0\n"},
      {"text without a newline is written at normal exit", SCENARIO, {"no_newline"}, {}, Ending::exit(0), "",
       {}, "first line\nno newline at the end"},
      {"also under the start-up frame", SCENARIO, {"no_newline_start"}, {}, Ending::exit(0), "", {},
       "under the start-up frame"},
      {"after the shut-down step output is unbuffered", SCENARIO, {"after_cleanup"}, {}, Ending::exit(0), "", {},
       "buffered, then unbuffered"},
  });
}

TEST(StandardStreams, PrintingAndReading) {
  // Input and output are tied together by exact bytes: "abc\n" is the 4 bytes that shared_handles
  // requires its copy to report, and the third line of read_lines ends at end of input, so its
  // echo has no newline either.
  check_cases({
      {"a print inside a Display being printed lands in place; a held lock admits a print", SCENARIO,
       {"nested"}, {}, Ending::exit(0), "", {}, "a [inner] b\nprinted while a lock is held\n"},
      {"a capture on one thread leaves another thread's output alone", SCENARIO, {"capture"}, {},
       Ending::exit(0), "captured: captured 1\ncaptured 2\n", {}, "from the other thread\nnot captured\n"},
      {"a failed print panics with the error", SCENARIO, {"stdout_full"}, {}, Ending::exit(101),
       "thread 'main' panicked at 'failed printing to stdout: No space left on device (os error 28)', {libloc}\n"
       "note: run with `VORN_BACKTRACE=1` environment variable to display a backtrace\n"},
      {"standard error is written through", SCENARIO, {"eprint"}, {}, Ending::exit(0), "one, two 2\n"},
      {"lines read through the locked buffered reader", SCENARIO, {"read_lines"}, {}, Ending::exit(0),
       "3 lines\n", {}, "1: alpha\n2: beta\n3: no newline", "alpha\nbeta\nno newline"},
      {"shared handles are streams and take text", SCENARIO, {"shared_handles"}, {}, Ending::exit(0),
       "to stderr\n", {}, "abc\ndirect, buffered, then flushed\n", "abc\n"},
  });
}

// Two threads print 2000 lines each, yielding after every character, so a lock taken per piece
// rather than per print would soon give a mixed line. The order of whole lines varies between
// runs, so the output is parsed here instead of compared through check_cases.
TEST(StandardStreams, OnePrintIsNeverInterleavedWithAnother) {
  const Outcome outcome = run(SCENARIO, {"whole_lines"});
  ASSERT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << outcome.describe();
  std::string expected_line[2] = {"aaaa|aaaa", "bbbb|bbbb"};
  int seen[2] = {0, 0};
  size_t start = 0;
  while (start < outcome.out.size()) {
    size_t end = outcome.out.find('\n', start);
    // Must stop the test: with npos, end + 1 wraps to 0 and the loop would start over forever.
    ASSERT_NE(end, std::string::npos);
    std::string line = outcome.out.substr(start, end - start);
    if (line == expected_line[0])
      ++seen[0];
    else if (line == expected_line[1])
      ++seen[1];
    else
      ADD_FAILURE() << "mixed line \"" << line << "\"";
    // Skips the newline: a first line of 9 characters has end 9, so the next starts at 10.
    start = end + 1;
  }
  // The totals catch whole lines that were dropped or written twice, which the comparison above
  // accepts.
  EXPECT_EQ(seen[0], 2000);
  EXPECT_EQ(seen[1], 2000);
}

}  // namespace
