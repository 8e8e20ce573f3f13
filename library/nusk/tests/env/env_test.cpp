/*
 * Compares what the environment module reports with the process it runs in: arguments, variables,
 * directories, search-path lists and a few process facts. Where the answer depends on the machine,
 * the expected value is read from the C library or /proc. Variables and the current directory
 * belong to the whole process, so tests that change them here put them back, through the scope
 * classes below or by hand. Calls that should panic run in death tests, whose child process keeps
 * the damage away from the other tests.
 */
#include "nusk/env.hpp"

#include <fcntl.h>
#include <gnu/libc-version.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "nusk/sys/unix/os.hpp"
#include "panic_regex.hpp"
#include "render.hpp"
#include "temp_dir.hpp"

using namespace vesh::literals;
using nusk::env::VarError;
using nusk::ffi::OsStr;
using nusk::ffi::OsString;
using nusk::path::Path;
using nusk::path::PathBuf;
using test_support::panic_regex;
using test_support::render;

namespace {

// These overloads copy the bytes with their length into a std::string, so bytes that are not UTF-8
// survive and the result does not depend on the life of the argument.
std::string text(OsStr s) { return std::string(s.as_string_view()); }
std::string text(const pilv::String& s) { return std::string(s.as_str().data(), s.len()); }
std::string text(const OsString& s) { return text(s.as_os_str()); }
std::string text(const PathBuf& p) { return text(p.as_os_str()); }

// The variables named here are put back as they were when the scope ends.
class SavedVars {
 public:
  explicit SavedVars(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& n : names_) {
      // getenv returns a pointer into the environment, which a later setenv may change, so the
      // value is copied at once. Null becomes nullopt, which keeps an unset variable apart from
      // one set to the empty string.
      const char* v = ::getenv(n.c_str());
      saved_.push_back(v == nullptr ? std::nullopt : std::optional<std::string>(v));
    }
  }
  ~SavedVars() {
    for (size_t i = 0; i < names_.size(); ++i) {
      // A variable that was absent must be removed, not set to "": an empty HOME, for example,
      // gives an empty home directory and no fallback.
      if (saved_[i])
        ::setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
      else
        ::unsetenv(names_[i].c_str());
    }
  }

 private:
  std::vector<std::string> names_;
  // Runs parallel to `names_`: entry i is the value `names_[i]` had at construction.
  std::vector<std::optional<std::string>> saved_;
};

// `environ` points at `entries` for the scope.
class FakeEnviron {
 public:
  // Only the pointer is swapped and nothing is copied, so `entries` must outlive this object. The
  // array must end with a null entry, or `entries` itself may be null. The old pointer is saved in
  // the initializer, before the body overwrites it.
  explicit FakeEnviron(char** entries) : saved_(::environ) { ::environ = entries; }
  ~FakeEnviron() { ::environ = saved_; }

 private:
  char** saved_;
};

std::vector<std::string> proc_cmdline() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string all = s.str();
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    // Each argument in the file ends with a NUL, so a piece is stored when its terminator is met:
    // "a\0b\0" gives "a" and "b". An empty argument is kept as an empty string.
    if (all[i] == '\0') {
      out.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// Builds the iterator from chosen bytes, so that the tests can use arguments this process was not
// started with, including ones that are not UTF-8.
nusk::env::ArgsOs args_of(std::vector<std::string> items) {
  pilv::Vec<OsString> v;
  for (const std::string& s : items) v.push(OsString(OsStr(std::string_view(s))));
  return nusk::env::ArgsOs(std::move(v));
}

}  // namespace

TEST(Args, AreTheArgumentsTheProcessWasStartedWith) {
  // GoogleTest takes its own flags out of argv in place, ending the vector
  // early with a null entry; the library sees the vector as it is now.
  std::vector<std::string> expected;
  for (const std::string& a : proc_cmdline())
    if (a.rfind("--gtest_", 0) != 0) expected.push_back(a);
  // Without this check, an empty read from /proc would match an empty result from the library and
  // the test would prove nothing.
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> raw, utf8;
  for (const OsString& a : nusk::env::args_os()) raw.push_back(text(a.as_os_str()));
  for (const pilv::String& a : nusk::env::args()) utf8.push_back(text(a));
  EXPECT_EQ(raw, expected);
  EXPECT_EQ(utf8, expected);
  EXPECT_EQ(nusk::env::args().len(), expected.size());
}

TEST(Args, IterateFromBothEndsAndShowWhatIsLeft) {
  nusk::env::ArgsOs it = args_of({"prog", "a", "\xff", "z"});
  EXPECT_EQ(it.len(), 4u);
  EXPECT_EQ(render("{:?}"_f, it), "ArgsOs { inner: [\"prog\", \"a\", \"\\xFF\", \"z\"] }");
  EXPECT_EQ(text(it.next()->as_os_str()), "prog");
  EXPECT_EQ(text(it.next_back()->as_os_str()), "z");
  // One item was taken from each end, so two of the four are left, and the Debug form below lists
  // just those.
  EXPECT_EQ(it.len(), 2u);
  EXPECT_EQ(render("{:?}"_f, it), "ArgsOs { inner: [\"a\", \"\\xFF\"] }");
  EXPECT_EQ(text(it.next_back()->as_os_str()), "\xff");
  EXPECT_EQ(text(it.next()->as_os_str()), "a");
  // The two ends have met, so nothing is left for either side. An item already taken from one end
  // must not appear again at the other.
  EXPECT_TRUE(it.next().is_none());
  EXPECT_TRUE(it.next_back().is_none());
  EXPECT_TRUE(it.is_empty());

  nusk::env::Args text_args(args_of({"x", "y", "z"}));
  EXPECT_EQ(render("{:?}"_f, text_args), "Args { inner: [\"x\", \"y\", \"z\"] }");
  std::string backwards;
  // Reversing consumes the iterator, hence the move; `text_args` is not used afterwards.
  for (const pilv::String& a : std::move(text_args).rev()) backwards += text(a);
  EXPECT_EQ(backwards, "zyx");
}

TEST(ArgsDeathTest, TextArgumentsPanicOnBytesThatAreNotUtf8) {
  // The message shows the argument in its Debug form, where the byte 0xff appears as the four
  // characters \xFF.
  const std::string message = "called `Result::unwrap()` on an `Err` value: \"a\\xFF\"";
  EXPECT_DEATH((void)nusk::env::Args(args_of({"a\xff"})).next(), panic_regex(message));
  // The bad argument stands last, so taking from the back meets it first.
  EXPECT_DEATH((void)nusk::env::Args(args_of({"ok", "a\xff"})).next_back(), panic_regex(message));
}

TEST(Vars, SplitEachEntryAtTheFirstEqualsSignAfterItsFirstByte) {
  // The search for "=" starts at the second byte. In "=A=1" it therefore finds the sign at index
  // 2, giving the name "=A" and the value "1", while "K=v=w" splits after K and keeps "v=w" whole.
  // Entries without such a sign, like "NO_EQUALS" and the empty one, are left out. The entries are
  // arrays because `environ` needs pointers to mutable chars.
  char e0[] = "=A=1", e1[] = "NO_EQUALS", e2[] = "", e3[] = "EMPTY=", e4[] = "K=v=w", e5[] = "\xff=\xfe";
  char* entries[] = {e0, e1, e2, e3, e4, e5, nullptr};
  std::vector<std::pair<std::string, std::string>> raw;
  {
    // The block puts the real environment back before the results are compared.
    FakeEnviron fake(entries);
    for (const auto& [name, value] : nusk::env::vars_os()) raw.emplace_back(text(name), text(value));
  }
  std::vector<std::pair<std::string, std::string>> expected = {
      {"=A", "1"}, {"EMPTY", ""}, {"K", "v=w"}, {"\xff", "\xfe"}};
  EXPECT_EQ(raw, expected);

  char* text_entries[] = {e0, e3, e4, nullptr};
  std::vector<std::pair<std::string, std::string>> utf8;
  {
    FakeEnviron fake(text_entries);
    for (const auto& [name, value] : nusk::env::vars()) utf8.emplace_back(text(name), text(value));
  }
  // The second list leaves out the entry that is not UTF-8, as `vars` would panic on it, so its
  // pair, the last one, is dropped here.
  expected.pop_back();
  EXPECT_EQ(utf8, expected);

  // A null `environ` must read as an environment with no variables.
  FakeEnviron none(nullptr);
  EXPECT_EQ(nusk::env::vars_os().len(), 0u);
  EXPECT_EQ(render("{:?} {:?}"_f, nusk::env::vars(), nusk::env::vars_os()), "Vars { .. } VarsOs { .. }");
}

TEST(VarsDeathTest, TextVarsPanicOnBytesThatAreNotUtf8) {
  char e0[] = "GOOD=1", e1[] = "BAD=\xff";
  char* entries[] = {e0, e1, nullptr};
  // The statement runs in the child process, so the parent keeps its `environ`. The first `next`
  // takes the good entry and the second reaches the bad value, which is the part the message
  // shows.
  EXPECT_DEATH(
      {
        FakeEnviron fake(entries);
        nusk::env::Vars all = nusk::env::vars();
        (void)all.next();
        (void)all.next();
      },
      panic_regex("called `Result::unwrap()` on an `Err` value: \"\\xFF\""));
}

TEST(Var, ValuesAndTheTwoErrors) {
  SavedVars saved({"NUSK_TEST_VAR"});
  ::setenv("NUSK_TEST_VAR", "value", 1);
  EXPECT_EQ(text(nusk::env::var("NUSK_TEST_VAR").unwrap()), "value");
  EXPECT_EQ(text(nusk::env::var_os(std::string("NUSK_TEST_VAR"))->as_os_str()), "value");

  ::setenv("NUSK_TEST_VAR", "a\xff", 1);
  EXPECT_EQ(text(nusk::env::var_os("NUSK_TEST_VAR")->as_os_str()), "a\xff");
  VarError not_unicode = nusk::env::var("NUSK_TEST_VAR").unwrap_err();
  EXPECT_EQ(not_unicode.tag(), VarError::Tag::NotUnicode);
  // The error carries the original bytes, so a caller can still use the value after the text
  // conversion failed.
  EXPECT_EQ(text(*not_unicode.not_unicode()), "a\xff");
  EXPECT_EQ(render("{}"_f, not_unicode), "environment variable was not valid unicode: \"a\\xFF\"");
  EXPECT_EQ(render("{:?}"_f, not_unicode), "NotUnicode(\"a\\xFF\")");
  EXPECT_EQ(not_unicode.description(), "environment variable was not valid unicode");

  ::unsetenv("NUSK_TEST_VAR");
  EXPECT_TRUE(nusk::env::var_os("NUSK_TEST_VAR").is_none());
  VarError absent = nusk::env::var("NUSK_TEST_VAR").unwrap_err();
  EXPECT_EQ(absent, VarError::NotPresent());
  EXPECT_EQ(render("{}"_f, absent), "environment variable not found");
  EXPECT_EQ(render("{:?}"_f, absent), "NotPresent");
  // The message has 30 characters, so a width of 32 with right alignment puts two spaces before
  // it. This shows that the error's text obeys the width of the placeholder.
  EXPECT_EQ(render("[{:>32}]"_f, absent), "[  environment variable not found]");
}

TEST(SetVar, SetsReplacesAndRemoves) {
  SavedVars saved({"NUSK_TEST_SET"});
  nusk::env::set_var("NUSK_TEST_SET", "one");
  EXPECT_STREQ(::getenv("NUSK_TEST_SET"), "one");
  // Setting an existing name replaces its value, and the byte 0xff is stored as it is.
  nusk::env::set_var(std::string("NUSK_TEST_SET"), std::string("t\xffo"));
  EXPECT_STREQ(::getenv("NUSK_TEST_SET"), "t\xffo");
  EXPECT_EQ(text(nusk::env::var_os("NUSK_TEST_SET")->as_os_str()), "t\xffo");
  // An empty value still leaves the variable set: reading it succeeds with empty text, where a
  // removed variable would give NotPresent.
  nusk::env::set_var("NUSK_TEST_SET", "");
  EXPECT_EQ(text(nusk::env::var("NUSK_TEST_SET").unwrap()), "");
  nusk::env::remove_var("NUSK_TEST_SET");
  EXPECT_EQ(::getenv("NUSK_TEST_SET"), nullptr);
  nusk::env::remove_var("NUSK_TEST_SET");  // already gone: fine
}

TEST(SetVarDeathTest, MisusePanicsAtTheCaller) {
  struct Case {
    const char* name;
    void (*op)();
    std::string message;
  };
  // Two kinds of failure are covered. An empty name or one with "=" gives the system's error 22,
  // while a NUL is reported with a message of its own, since a C string would end there and "A\0B"
  // would turn into "A". The explicit lengths are needed to get the bytes from the NUL onwards
  // into the argument at all.
  const Case cases[] = {
      {"empty name", [] { nusk::env::set_var("", "x"); },
       "failed to set environment variable `\"\"` to `\"x\"`: Invalid argument (os error 22)"},
      {"name with =", [] { nusk::env::set_var("A=B", "x"); },
       "failed to set environment variable `\"A=B\"` to `\"x\"`: Invalid argument (os error 22)"},
      {"NUL in the name", [] { nusk::env::set_var(std::string_view("A\0B", 3), "x"); },
       "failed to set environment variable `\"A\\u{0}B\"` to `\"x\"`: data provided contains a nul byte"},
      {"NUL in the value", [] { nusk::env::set_var("A", std::string_view("x\0", 2)); },
       "failed to set environment variable `\"A\"` to `\"x\\u{0}\"`: data provided contains a nul byte"},
      {"removing the empty name", [] { nusk::env::remove_var(""); },
       "failed to remove environment variable `\"\"`: Invalid argument (os error 22)"},
      {"removing a name with NUL", [] { nusk::env::remove_var(std::string_view("A\0B", 3)); },
       "failed to remove environment variable `\"A\\u{0}B\"`: data provided contains a nul byte"},
      {"reading a name with NUL", [] { (void)nusk::env::var_os(std::string_view("A\0B", 3)); },
       "failed to get environment variable `\"A\\u{0}B\"`: data provided contains a nul byte"},
      {"reading text of a name with NUL", [] { (void)nusk::env::var(std::string_view("A\0B", 3)); },
       "failed to get environment variable `\"A\\u{0}B\"`: data provided contains a nul byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The location is the call written in this file.
    EXPECT_DEATH(c.op(), panic_regex(c.message) + ".*env_test\\.cpp:");
  }
}

TEST(CurrentDir, ComesBackWhateverItsLengthAndCanBeChanged) {
  test_support::TempDir tmp;
  // Five levels of 240 bytes: beyond the first buffer and its first doubling.
  std::string deep = tmp.path();
  for (int i = 0; i < 5; ++i) {
    deep += "/" + std::string(240, static_cast<char>('a' + i));
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
  }
  // An open descriptor remembers the starting directory without needing its path, and fchdir uses
  // it for the return.
  int saved = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  nusk::env::set_current_dir(deep).unwrap();
  char real[PATH_MAX];
  // The temporary directory may be reached through a symbolic link, while the system reports the
  // current directory with links resolved. The expected path is therefore resolved too.
  ASSERT_NE(::realpath(deep.c_str(), real), nullptr);
  PathBuf here = nusk::env::current_dir().unwrap();
  // The five levels alone make 5 * 241 = 1205 bytes with their slashes, so this holds wherever the
  // temporary directory is.
  EXPECT_GT(here.as_os_str().len(), 1024u);
  EXPECT_EQ(text(here.as_os_str()), real);
  EXPECT_EQ(nusk::env::set_current_dir(tmp.join("missing")).unwrap_err().kind(), nusk::io::ErrorKind::NotFound);
  // Later tests in this process depend on the starting directory being current again.
  ASSERT_EQ(::fchdir(saved), 0);
  ::close(saved);
}

TEST(Dirs, HomeAndTempComeFromTheirVariablesFirst) {
  SavedVars saved({"HOME", "TMPDIR"});
  // The same value goes into both variables. An empty value counts as set and gives an empty path;
  // the fallbacks apply when the variable is unset.
  struct Case {
    const char* value;  // null: unset
    std::string home, temp;
  };
  // The home directory falls back to the user's passwd entry. getpwuid may return static storage
  // that a later lookup overwrites, so `cases` copies the directory into a string before
  // `home_dir` is called.
  const struct passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  const Case cases[] = {
      {"/home/ada", "/home/ada", "/home/ada"},
      {"", "", ""},
      {nullptr, pw->pw_dir, "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    for (const char* name : {"HOME", "TMPDIR"}) {
      if (c.value == nullptr)
        ::unsetenv(name);
      else
        ::setenv(name, c.value, 1);
    }
    vesh::Option<PathBuf> home = nusk::env::home_dir();
    ASSERT_TRUE(home.is_some());
    EXPECT_EQ(text(home->as_os_str()), c.home);
    EXPECT_EQ(text(nusk::env::temp_dir()), c.temp);
  }
}

TEST(Dirs, CurrentExeIsWhatProcNames) {
  char target[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", target, sizeof target);
  ASSERT_GT(n, 0);
  // readlink writes no terminating NUL, so the string is built from the returned length.
  EXPECT_EQ(text(nusk::env::current_exe().unwrap()), std::string(target, static_cast<size_t>(n)));
}

TEST(SearchPaths, SplitAtEveryColon) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  };
  // N colons give N + 1 pieces, and empty ones are kept: "a::b:" has three colons and gives "a",
  // "", "b" and "". Empty text therefore gives one empty piece, not an empty list.
  const Case cases[] = {
      {"a::b:", {"a", "", "b", ""}},
      {"", {""}},
      {":", {"", ""}},
      {"/usr/local/bin:/usr/bin", {"/usr/local/bin", "/usr/bin"}},
      {"\xff:b", {"\xff", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> got;
    for (const PathBuf& p : nusk::env::split_paths(c.text)) got.push_back(text(p.as_os_str()));
    EXPECT_EQ(got, c.pieces);
  }
  // The text is copied: a temporary outlives nothing here.
  nusk::env::SplitPaths it = nusk::env::split_paths(OsString(OsStr("x:y")));
  // The temporary passed to `split_paths` is already destroyed here, so the iterator has to hold
  // its own text.
  EXPECT_EQ(it.next(), vesh::Some(PathBuf("x")));
  EXPECT_EQ(render("{:?}"_f, it), "SplitPaths { .. }");
}

TEST(SearchPaths, JoinWithColonsAndRefuseOnesInside) {
  EXPECT_EQ(text(nusk::env::join_paths({"/bin", "", "/usr/bin"}).unwrap()), "/bin::/usr/bin");
  // Joining no paths gives the same empty text as joining a single empty path, so splitting the
  // result does not bring the empty list back.
  EXPECT_EQ(text(nusk::env::join_paths(std::vector<std::string>{}).unwrap()), "");
  std::vector<PathBuf> bufs;
  bufs.emplace_back("a");
  bufs.emplace_back("\xff");
  EXPECT_EQ(text(nusk::env::join_paths(bufs).unwrap()), "a:\xff");
  // Splitting and joining again gives the same text, because the empty pieces are kept on both
  // sides.
  EXPECT_EQ(text(nusk::env::join_paths(nusk::env::split_paths("a::b:")).unwrap()), "a::b:");

  // A segment with a colon inside would come back as two when split, "a" and "b" here, so joining
  // fails instead.
  nusk::env::JoinPathsError e = nusk::env::join_paths(std::vector<std::string>{"ok", "a:b"}).unwrap_err();
  EXPECT_EQ(render("{}"_f, e), "path segment contains separator `:`");
  EXPECT_EQ(render("{:?}"_f, e), "JoinPathsError { inner: JoinPathsError }");
  EXPECT_EQ(e.description(), "failed to join paths");
}

TEST(ProcessFacts, AgreeWithTheCLibrary) {
  EXPECT_EQ(nusk::sys::unix::os::page_size(), static_cast<size_t>(::sysconf(_SC_PAGESIZE)));
  EXPECT_EQ(nusk::sys::unix::os::getpid(), static_cast<vesh::u32>(::getpid()));
  EXPECT_EQ(nusk::sys::unix::os::getppid(), static_cast<vesh::u32>(::getppid()));
  std::string version = gnu_get_libc_version();
  size_t dot = version.find('.');
  // The numbers before and after the first dot become the pair. stoul stops at the first character
  // that is not a digit, so anything after the second number is ignored.
  std::pair<size_t, size_t> expected{std::stoul(version.substr(0, dot)), std::stoul(version.substr(dot + 1))};
  EXPECT_EQ(nusk::sys::unix::os::glibc_version(), vesh::Some(expected));
  EXPECT_EQ(nusk::sys::unix::os::glibc_version(), vesh::Some(expected));  // from the cache
}

TEST(EnvLock, ReadersNeverSeeTheEnvironmentMoveUnderThem) {
  // Writers add names, which makes the C library grow and move its array
  // of entries; readers walk it meanwhile. Under AddressSanitizer a walk of
  // a freed array would be reported.
  constexpr int WRITERS = 3, READERS = 3, NAMES = 150;
  // Readers keep going until this reaches WRITERS, so that their walks overlap the growth of the
  // environment.
  std::atomic<int> writers_done{0};
  // The readers only raise this flag, and it is checked once after the joins.
  std::atomic<bool> bad{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < WRITERS; ++w) {
    // `w` is captured by value because the loop variable changes, and ends its life, while the
    // thread may still be running.
    threads.emplace_back([&, w] {
      for (int i = 0; i < NAMES; ++i) nusk::env::set_var("NUSK_LOCK_" + std::to_string(w) + "_" + std::to_string(i), "v");
      writers_done.fetch_add(1);
    });
  }
  for (int r = 0; r < READERS; ++r) {
    threads.emplace_back([&] {
      while (writers_done.load() < WRITERS) {
        for (const auto& [name, value] : nusk::env::vars_os())
          if (name.as_os_str().as_string_view().starts_with("NUSK_LOCK_") && value.as_os_str() != "v") bad = true;
        // The variable is looked up twice, and the second lookup relies on the name still being
        // there. That holds because names are only added while the threads run.
        if (nusk::env::var("NUSK_LOCK_0_0").is_ok() && nusk::env::var("NUSK_LOCK_0_0").unwrap() != "v") bad = true;
      }
    });
  }
  // Removal must wait for these joins. After them no other thread of this test touches the
  // environment, so the plain getenv below needs no lock.
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(bad.load());
  for (int w = 0; w < WRITERS; ++w)
    for (int i = 0; i < NAMES; ++i) {
      // All 3 * 150 names must have arrived, which shows that no writer's addition was lost to
      // another's. Each is then removed, so that later tests do not see it.
      std::string name = "NUSK_LOCK_" + std::to_string(w) + "_" + std::to_string(i);
      EXPECT_STREQ(::getenv(name.c_str()), "v");
      nusk::env::remove_var(name);
    }
}
