// Runs the backtrace scenarios and checks the layout of what they print:
// the frame lines, their numbers, the "at" lines, which frames the short
// style leaves out, and the note.
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process_driver.hpp"

namespace {

using test_support::run;

struct Line {
  enum Kind { Numbered, Continuation, At } kind;
  int number = -1;
  std::string text;
};

// The lines of a backtrace in the short style (`full` false) or the full
// one; a line that fits neither layout fails the test.
std::vector<Line> parse(const std::string& block, bool full) {
  const std::regex numbered(full ? R"(^ *(\d+): +0x[0-9a-f]+ - (.*)$)" : R"(^ *(\d+): (.*)$)");
  const std::regex continuation(full ? R"(^ {27}(\S.*)$)" : R"(^ {6}(\S.*)$)");
  const std::regex at(full ? R"(^ {31}at (.+:\d+)$)" : R"(^ {13}at (.+:\d+)$)");
  std::vector<Line> out;
  std::size_t start = 0;
  while (start < block.size()) {
    const std::size_t end = block.find('\n', start);
    const std::string line = block.substr(start, end - start);
    start = end == std::string::npos ? block.size() : end + 1;
    if (line.empty()) continue;
    std::smatch m;
    if (std::regex_match(line, m, at)) {
      out.push_back({Line::At, -1, m[1]});
    } else if (std::regex_match(line, m, numbered)) {
      EXPECT_EQ(line.find(':'), 4u) << "number not in four columns: " << line;
      out.push_back({Line::Numbered, std::stoi(m[1]), m[2]});
    } else if (std::regex_match(line, m, continuation)) {
      out.push_back({Line::Continuation, -1, m[1]});
    } else {
      ADD_FAILURE() << "not a backtrace line: \"" << line << "\"";
    }
  }
  return out;
}

// The text between "stack backtrace:\n" and the note (or the end).
std::string backtrace_of(const std::string& err) {
  const std::size_t start = err.find("stack backtrace:\n");
  if (start == std::string::npos) return "";
  const std::size_t body = start + 17;
  const std::size_t note = err.find("note: ", body);
  return err.substr(body, (note == std::string::npos ? err.size() : note) - body);
}

// Numbers run 0, 1, 2, ... and an "at" line follows only a name line.
void check_numbering(const std::vector<Line>& lines) {
  int next = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == Line::Numbered) {
      EXPECT_EQ(lines[i].number, next++);
    }
    if (lines[i].kind == Line::At) {
      EXPECT_TRUE(i > 0 && lines[i - 1].kind != Line::At);
    }
  }
  EXPECT_GT(next, 0);
}

std::vector<std::string> names(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (const Line& l : lines)
    if (l.kind != Line::At) out.push_back(l.text);
  return out;
}

bool any_contains(const std::vector<std::string>& v, const std::string& part) {
  for (const std::string& s : v)
    if (s.find(part) != std::string::npos) return true;
  return false;
}

// The index of the first name that contains `part`, or -1.
int find(const std::vector<std::string>& v, const std::string& part) {
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i].find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// The three frames of the panic: the two inlined functions and the one
// they were inlined into, consecutive, each with its line in this folder
// (named from the current directory in the short style).
void check_panic_frames(const std::vector<Line>& lines, bool full) {
  const std::string file = full ? std::string(SCENARIOS_SOURCE_DIR) + "/scenarios.cpp:" : "./scenarios.cpp:";
  const std::vector<std::string> n = names(lines);
  // g++ records only the short name of an inlined function of internal
  // linkage, clang++ the full one: both contain this much.
  const int inner = find(n, "inlined_inner");
  ASSERT_GE(inner, 0);
  ASSERT_LT(inner + 2, static_cast<int>(n.size()));
  EXPECT_NE(n[inner + 1].find("inlined_outer"), std::string::npos);
  EXPECT_NE(n[inner + 2].find("holder"), std::string::npos);
  int ats = 0;
  for (const Line& l : lines)
    if (l.kind == Line::At && l.text.rfind(file, 0) == 0) ++ats;
  EXPECT_GE(ats, 3);
}

const char* NOTE_FULL = "note: Some details are omitted, run with `VORN_BACKTRACE=full` for a verbose backtrace.\n";
const char* NOTE_ENV = "note: run with `VORN_BACKTRACE=1` environment variable to display a backtrace\n";

class BacktraceProcess : public ::testing::Test {
 protected:
  // File names under the current directory print as "./name".
  void SetUp() override { ASSERT_EQ(::chdir(SCENARIOS_SOURCE_DIR), 0); }

  test_support::Outcome scenario(const std::string& name, std::vector<std::string> env) {
    env.insert(env.begin(), "VORN_LIB_BACKTRACE");
    return run(SCENARIOS, {name}, {}, env);
  }
};

TEST_F(BacktraceProcess, WithoutTheVariableOnlyTheNoteShows) {
  for (const char* setting : {"VORN_BACKTRACE", "VORN_BACKTRACE=0"}) {
    SCOPED_TRACE(setting);
    const auto o = scenario("main", {setting});
    EXPECT_TRUE(test_support::Ending::exit(101).matches(o.status)) << o.describe();
    EXPECT_TRUE(test_support::err_matches(o.err, std::string("thread 'main' panicked at 'boom', {loc}\n") + NOTE_ENV))
        << o.err;
  }
  // The note comes with the first panic of the process only.
  const auto o = scenario("twice", {});
  EXPECT_TRUE(test_support::err_matches(
      o.err, std::string("thread 'main' panicked at 'boom', {loc}\n") + NOTE_ENV + "thread 'main' panicked at 'boom', {loc}\n"))
      << o.err;
}

TEST_F(BacktraceProcess, ShortStyleShowsTheFramesBetweenTheMarkers) {
  for (const char* value : {"VORN_BACKTRACE=1", "VORN_BACKTRACE=", "VORN_BACKTRACE=yes"}) {
    SCOPED_TRACE(value);
    const auto o = scenario("main", {value});
    EXPECT_TRUE(test_support::Ending::exit(101).matches(o.status)) << o.describe();
    ASSERT_TRUE(test_support::err_matches(o.err.substr(0, o.err.find('\n') + 1),
                                          "thread 'main' panicked at 'boom', {loc}\n"))
        << o.err;
    EXPECT_EQ(o.err.substr(o.err.size() - std::strlen(NOTE_FULL)), NOTE_FULL) << o.err;
    const std::vector<Line> lines = parse(backtrace_of(o.err), false);
    check_numbering(lines);
    check_panic_frames(lines, false);
    const std::vector<std::string> n = names(lines);
    // Below the panic machinery, above the start-up.
    EXPECT_NE(n.front().find("vorn_begin_unwind"), std::string::npos) << o.err;
    EXPECT_FALSE(any_contains(n, "default_hook")) << o.err;
    EXPECT_FALSE(any_contains(n, "__vorn_begin_short_backtrace")) << o.err;
    EXPECT_FALSE(any_contains(n, "lang_start_internal")) << o.err;
    EXPECT_NE(n.back().find("main"), std::string::npos) << o.err;
  }
}

TEST_F(BacktraceProcess, FullStyleShowsEveryFrameWithItsAddress) {
  const auto o = scenario("main", {"VORN_BACKTRACE=full"});
  EXPECT_TRUE(test_support::Ending::exit(101).matches(o.status)) << o.describe();
  EXPECT_EQ(o.err.find("note:"), std::string::npos) << o.err;
  const std::vector<Line> lines = parse(backtrace_of(o.err), true);
  check_numbering(lines);
  check_panic_frames(lines, true);
  const std::vector<std::string> n = names(lines);
  for (const char* frame : {"default_hook", "__vorn_end_short_backtrace", "__vorn_begin_short_backtrace",
                            "lang_start_internal"})
    EXPECT_TRUE(any_contains(n, frame)) << frame << " missing in\n" << o.err;
}

TEST_F(BacktraceProcess, SpawnedThreadStopsAtItsOwnBody) {
  const auto o = scenario("thread", {"VORN_BACKTRACE=1"});
  EXPECT_TRUE(test_support::Ending::exit(0).matches(o.status)) << o.describe();
  ASSERT_TRUE(test_support::err_matches(o.err.substr(0, o.err.find('\n') + 1),
                                        "thread 'worker' panicked at 'boom', {loc}\n"))
      << o.err;
  EXPECT_NE(o.err.find(std::string(NOTE_FULL) + "joined: true\n"), std::string::npos) << o.err;
  const std::vector<Line> lines = parse(backtrace_of(o.err), false);
  check_numbering(lines);
  check_panic_frames(lines, false);
  const std::vector<std::string> n = names(lines);
  EXPECT_FALSE(any_contains(n, "start_thread")) << o.err;
  EXPECT_FALSE(any_contains(n, "__vorn_begin_short_backtrace")) << o.err;
}

TEST_F(BacktraceProcess, CaptureFollowsTheVariablesOnce) {
  // VORN_LIB_BACKTRACE wins over VORN_BACKTRACE, and the first capture
  // decides for the whole process.
  {
    const auto o = scenario("capture", {"VORN_LIB_BACKTRACE=0", "VORN_BACKTRACE=1"});
    EXPECT_EQ(o.out, "status: Disabled\ndisabled backtrace\ndebug: <disabled>\nagain: Disabled\n");
  }
  {
    const auto o = scenario("capture", {});
    EXPECT_EQ(o.out, "status: Disabled\ndisabled backtrace\ndebug: <disabled>\nagain: Disabled\n");
  }
  for (std::vector<std::string> env : {std::vector<std::string>{"VORN_BACKTRACE=1"},
                                       std::vector<std::string>{"VORN_BACKTRACE=0", "VORN_LIB_BACKTRACE=1"}}) {
    SCOPED_TRACE(env.back());
    const auto o = run(SCENARIOS, {"capture"}, {}, env);
    EXPECT_EQ(o.out.rfind("status: Captured\n   0: ", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("\ndebug: Backtrace [{ fn: \""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("file: \"./scenarios.cpp\", line: "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\nagain: Captured\n"), std::string::npos) << o.out;
  }
}

TEST_F(BacktraceProcess, CapturedInlinedFramesAreContinuationLines) {
  const auto o = scenario("inlined", {});
  EXPECT_TRUE(test_support::Ending::exit(0).matches(o.status)) << o.describe();
  const std::size_t split = o.out.find("\n   0:");
  ASSERT_NE(split, std::string::npos) << o.out;
  // Short: from the caller of the capture; the two inlined functions and
  // their holder make one numbered frame.
  const std::vector<Line> short_lines = parse(o.out.substr(0, split + 1), false);
  ASSERT_GE(short_lines.size(), 6u) << o.out;
  EXPECT_EQ(short_lines[0].kind, Line::Numbered);
  EXPECT_NE(short_lines[0].text.find("capture_inner"), std::string::npos) << o.out;
  EXPECT_EQ(short_lines[1].kind, Line::At);
  EXPECT_EQ(short_lines[2].kind, Line::Continuation);
  EXPECT_NE(short_lines[2].text.find("capture_outer"), std::string::npos) << o.out;
  EXPECT_EQ(short_lines[4].kind, Line::Continuation);
  EXPECT_NE(short_lines[4].text.find("capture_holder"), std::string::npos) << o.out;
  EXPECT_EQ(short_lines[5].kind, Line::At);
  EXPECT_EQ(short_lines[5].text.rfind("./scenarios.cpp:", 0), 0u) << o.out;
  check_numbering(short_lines);
  // Full: every frame, the capture machinery included.
  const std::vector<Line> full_lines = parse(o.out.substr(split + 1), true);
  check_numbering(full_lines);
  EXPECT_TRUE(any_contains(names(full_lines), "force_capture")) << o.out;
}

}  // namespace
