// nusk-addr2line against binutils addr2line on the test programs: every
// function start and every call site must name the same function, file,
// line and inlined calls. Where the two tools disagree, ours must agree
// with llvm-symbolizer, which is right where binutils is not: binutils
// names an address inside an inlined function after the enclosing symbol,
// and in DWARF 5 line tables of both compilers reads some file numbers of
// headers as the unit's own file.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>

#include "temp_dir.hpp"
#include "tools.hpp"

namespace {

using namespace symbolize_test;

// llvm-symbolizer prints no discriminators and "??:0" where binutils
// prints "??:?".
std::string as_llvm_prints(std::string text) {
  text = std::regex_replace(text, std::regex(" \\(discriminator [0-9]+\\)"), "");
  return std::regex_replace(text, std::regex("\\?\\?:\\?\n"), "??:0\n");
}

struct Variant {
  const char* name;
  bool dynamic;
};

const Variant VARIANTS[] = {
    {"gcc_dwarf5", false},   {"gcc_dwarf4", false}, {"clang_dwarf5", false}, {"clang_dwarf4", false},
    {"gcc_gz", false},       {"clang_gz", false},   {"gcc_zdebug", false},   {"gcc_symtab", false},
    {"library_dynsym.so", true},
};

class Differential : public ::testing::TestWithParam<Variant> {};

TEST_P(Differential, FunctionsLinesAndInlinedCallsMatchAddr2line) {
  ASSERT_TRUE(have("addr2line") && have("objdump") && have("readelf"));
  const bool with_llvm = have("llvm-symbolizer");
  test_support::TempDir dir;
  {
    const Variant& v = GetParam();
    const std::string path = program(v.name);
    const std::vector<unsigned long long> addresses = interesting_addresses(path, v.dynamic);
    ASSERT_GT(addresses.size(), 8u);
    const auto theirs = answers("addr2line", "-f -i", path, addresses, dir.join("addrs"));
    const auto ours = answers(NUSK_ADDR2LINE, "-f -i", path, addresses, dir.join("addrs"));
    ASSERT_EQ(theirs.size(), addresses.size());
    ASSERT_EQ(ours.size(), addresses.size());
    std::vector<unsigned long long> agreed;
    std::size_t followed_llvm = 0;
    for (unsigned long long a : addresses) {
      const std::string& t = theirs.at(a);
      const std::string& o = ours.at(a);
      if (t == o) {
        // binutils names an inlined function differently from one query to
        // the next (after the enclosing symbol or by its own name); the
        // other output forms are compared where it cannot.
        const std::vector<std::string> l = lines(o);
        if (l.size() == 2 || l[0].rfind("_Z", 0) == 0) agreed.push_back(a);
        continue;
      }
      ASSERT_TRUE(with_llvm) << hex(a) << ": addr2line says\n" << t << "ours\n" << o;
      // Frame by frame, ours is that of one tool or the other.
      const std::vector<std::string> llvm =
          lines(run("llvm-symbolizer --output-style=GNU -f -i --no-demangle -e " + path + " " + hex(a)));
      const std::vector<std::string> binutils = lines(t);
      const std::vector<std::string> mine = lines(o);
      ASSERT_TRUE(mine.size() == binutils.size() || mine.size() == llvm.size()) << hex(a) << "\n" << t << o;
      for (std::size_t i = 0; i + 1 < mine.size(); i += 2) {
        const bool as_binutils = i + 1 < binutils.size() && mine[i] == binutils[i] && mine[i + 1] == binutils[i + 1];
        const bool as_llvm = i + 1 < llvm.size() && mine[i] == llvm[i] && as_llvm_prints(mine[i + 1] + "\n") == llvm[i + 1] + "\n";
        EXPECT_TRUE(as_binutils || as_llvm) << hex(a) << " frame " << i / 2 << ": addr2line says\n" << t << "ours\n" << o;
      }
      ++followed_llvm;
    }
    std::printf("%s: %zu addresses, %zu answers as llvm-symbolizer gives them\n", v.name, addresses.size(), followed_llvm);
    // Most answers are byte for byte those of addr2line.
    EXPECT_GT(theirs.size() - followed_llvm, addresses.size() * 3 / 4) << followed_llvm << " followed llvm-symbolizer";

    // Where the plain answers agree, so do the other output forms.
    const char* forms[] = {"", "-f", "-f -i -p", "-f -i -C -s", "-i -p -C -s", "-f -p"};
    for (const char* flags : forms) {
      SCOPED_TRACE(flags);
      const auto t = answers("addr2line", flags, path, agreed, dir.join("addrs"));
      const auto o = answers(NUSK_ADDR2LINE, flags, path, agreed, dir.join("addrs"));
      for (unsigned long long a : agreed) EXPECT_EQ(o.at(a), t.at(a)) << hex(a);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Differential, ::testing::ValuesIn(VARIANTS),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

TEST(DifferentialForms, OutputFormsOfUnknownAddressesMatchAddr2line) {
  // Outside any function, inside a symbol without debug information, and
  // address text in the forms addr2line reads.
  const std::string path = program("gcc_dwarf5");
  const char* inputs = "0\\nffffffffff\\n0x0\\n  10\\nzz\\n0X1000\\n11096109610961096\\n";
  for (const char* flags : {"-f", "-a -f -p", "-a", "-a -f -i -C"}) {
    SCOPED_TRACE(flags);
    const std::string cmd = std::string(" ") + flags + " -e " + path;
    EXPECT_EQ(run(std::string("printf '") + inputs + "' | " + NUSK_ADDR2LINE + cmd),
              run(std::string("printf '") + inputs + "' | addr2line" + cmd));
  }
  EXPECT_EQ(run(std::string(NUSK_ADDR2LINE) + " -a -f -e " + path + " 0 0x1 10"),
            run("addr2line -a -f -e " + path + " 0 0x1 10"));
}

TEST(DifferentialForms, AnswersEachLineAtOnce) {
  // As a coprocess: the answer to one address arrives before the next
  // address is written.
  int to_tool[2], from_tool[2];
  ASSERT_EQ(::pipe(to_tool), 0);
  ASSERT_EQ(::pipe(from_tool), 0);
  const std::string path = program("gcc_dwarf5");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(to_tool[0], 0);
    ::dup2(from_tool[1], 1);
    ::close(to_tool[1]);
    ::close(from_tool[0]);
    ::execl(NUSK_ADDR2LINE, NUSK_ADDR2LINE, "-a", "-e", path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(to_tool[0]);
  ::close(from_tool[1]);
  for (const char* address : {"0\n", "1\n"}) {
    ASSERT_EQ(::write(to_tool[1], address, 2), 2);
    std::string answer;
    while (std::count(answer.begin(), answer.end(), '\n') < 2) {
      struct pollfd p = {from_tool[0], POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, 10000), 1) << "no answer to " << address;
      char buf[256];
      const ssize_t n = ::read(from_tool[0], buf, sizeof buf);
      ASSERT_GT(n, 0);
      answer.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(answer, std::string("0x000000000000000") + address[0] + "\n??:0\n");
  }
  ::close(to_tool[1]);
  ::close(from_tool[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
