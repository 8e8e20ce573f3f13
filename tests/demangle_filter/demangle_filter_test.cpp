// The demangling filter: names are found in running text, rewritten, and
// everything else is copied byte for byte, however the input is split.

#include <cstdio>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "filter.hpp"

namespace {

// Checks the demangling filter in three ways: fixed text cut at each position, random text against
// a simple model, and the built program run through a shell. The first two go through filter(),
// which feeds the text in two parts and collects the output in one string. INPUT mixes names to
// rewrite with near misses that must survive, so the expected texts have to change together with
// it.
const std::string INPUT =
    "  0: _ZN4core9panicking5panic17h0123456789abcdefE\n"
    "  1: _RNvCs1234_3foo3bar.cold at src/main.rs:3\n"
    "  2: _Z3foov (C++)\n"
    "  3: _ZN3foo3barEv _Rbad _ZNplain ZN3fooE x_ZN3fooE $_RC3foo\n"
    "bytes \xff\xfe kept, \"_ZN1a1bE\", (_RC1x).\n";

std::string filter(const std::string& text, nusk_demangle::Options options, std::size_t split) {
  nusk_demangle::Filter f(options);
  std::string out;
  // The false flag says more text follows, so a name touching the cut has to wait for the second
  // feed. A split beyond the text's size would make substr throw.
  f.feed(std::string_view(text).substr(0, split), out, false);
  f.feed(std::string_view(text).substr(split), out, true);
  return out;
}

TEST(DemangleFilter, RewritesNamesAndKeepsTheRest) {
  // Without options, hashes and disambiguators stay: base-62 1234 is 246206, the closing
  // underscore and the s prefix each add one, and 246208 in hex is 3c1c0.
  const std::string plain =
      "  0: core::panicking::panic::h0123456789abcdef\n"
      "  1: foo[3c1c0]::bar.cold at src/main.rs:3\n"
      "  2: _Z3foov (C++)\n"
      "  3: _ZN3foo3barEv _Rbad _ZNplain ZN3fooE x_ZN3fooE $_RC3foo\n"
      "bytes \xff\xfe kept, \"a::b\", (x[0]).\n";
  // The cpp option also rewrites _Z3foov, but x_ZN3fooE and $_RC3foo stay: x and $ are name
  // characters, so the prefix is not at the start of the run.
  const std::string cpp_short =
      "  0: core::panicking::panic\n"
      "  1: foo::bar.cold at src/main.rs:3\n"
      "  2: foo() (C++)\n"
      "  3: foo::bar() _Rbad _ZNplain ZN3fooE x_ZN3fooE $_RC3foo\n"
      "bytes \xff\xfe kept, \"a::b\", (x).\n";
  // Split at every place, so names cut between two reads still come out
  // whole.
  for (std::size_t split = 0; split <= INPUT.size(); ++split) {
    SCOPED_TRACE(split);
    ASSERT_EQ(filter(INPUT, {}, split), plain);
    ASSERT_EQ(filter(INPUT, {.cpp = true, .no_hash = true}, split), cpp_short);
  }
}

// Names are found 16 bytes at a time. Against a byte-at-a-time model, on
// text of long and short runs of name characters, other ASCII and bytes
// of 128 and up, with mangled names among them.
TEST(DemangleFilter, FindsNamesWhereverTheyFall) {
  const char* pieces[] = {"_ZN3foo3barE", "_RC3foo", "_Z3foov", "_ZN3fooE.cold", "abcdefghijklmnopqrstuvwxyz0123456789",
                          "x", "$", ".", "_", " ", "\n", "(", "\xc3\xa9", "\xff", " \t\t  ,;  "};
  auto is_name_char = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '.';
  };
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int k = 0, count = static_cast<int>(rng() % 40); k < count; ++k) text += pieces[rng() % std::size(pieces)];
    for (nusk_demangle::Options options : {nusk_demangle::Options{}, nusk_demangle::Options{.cpp = true}}) {
      // The model borrows write_name from the filter itself, so this test checks where names begin
      // and end, not how they are demangled.
      nusk_demangle::Filter model(options);
      std::string expected;
      for (std::size_t i = 0; i < text.size();) {
        std::size_t start = i;
        while (i < text.size() && is_name_char(static_cast<unsigned char>(text[i]))) ++i;
        if (i > start) {
          model.write_name(std::string_view(text).substr(start, i - start), expected);
        } else {
          expected += text[i++];
        }
      }
      SCOPED_TRACE(text);
      // This split leaves an empty final feed; the next one cuts the text in half.
      ASSERT_EQ(filter(text, options, text.size()), expected);
      ASSERT_EQ(filter(text, options, text.size() / 2), expected);
    }
  }
}

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return "popen failed";
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  return out + "status " + std::to_string(WEXITSTATUS(status));
}

TEST(DemangleFilter, Program) {
  const std::string program = NUSK_DEMANGLE_PROGRAM;
  EXPECT_EQ(run("printf 'x _ZN3foo1hE y\\n_Z3foov\\n' | " + program), "x foo::h y\n_Z3foov\nstatus 0");
  // No newline ends this input, so the last name stops at end of input and the status follows
  // foo() directly.
  EXPECT_EQ(run("printf 'x _ZN3foo1hE y\\n_Z3foov' | " + program + " -C --no-hash"), "x foo y\nfoo()status 0");
  EXPECT_EQ(run(program + " --no-hash _ZN3foo1hE _RC3foo main"), "foo\nfoo\nmain\nstatus 0");
  EXPECT_EQ(run(program + " --bad 2>/dev/null"), "status 2");
}

}  // namespace
