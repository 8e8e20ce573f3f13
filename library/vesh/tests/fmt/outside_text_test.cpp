// Text of outside origin as a format argument: C strings and character
// arrays are decoded, never trusted to be UTF-8, and characters that are no
// scalar value become U+FFFD. What reaches the sink is always UTF-8, and no
// decoder reads past the end of its bytes (the sanitizer build checks).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/str_/converts.hpp"

using namespace vesh;
using namespace vesh::literals;
using test_support::StringSink;

namespace {

#define REPLACEMENT "\xEF\xBF\xBD"

// A heap copy of exactly `len` bytes, so that a read past them is caught.
struct HeapBytes {
  char* p;
  HeapBytes(const char* bytes, usize len) : p(static_cast<char*>(std::malloc(len))) { std::memcpy(p, bytes, len); }
  ~HeapBytes() { std::free(p); }
  HeapBytes(const HeapBytes&) = delete;
  HeapBytes& operator=(const HeapBytes&) = delete;
};

template <fmt::FixedString S, class... Args>
std::string both_paths(const fmt::FormatString<S>& fs, const Args&... args) {
  StringSink compiled;
  StringSink driven;
  EXPECT_TRUE(fmt::write(compiled, fs, args...).is_ok());
  EXPECT_TRUE(fmt::write(fmt::WriteRef(driven), fmt::format_args(fs, args...)).is_ok());
  EXPECT_EQ(compiled.text, driven.text);
  EXPECT_TRUE(str_::from_utf8(Slice<const u8>(reinterpret_cast<const u8*>(compiled.text.data()), compiled.text.size()))
                  .is_ok())
      << compiled.text;
  return compiled.text;
}

}  // namespace

TEST(OutsideText, CStringsAreDecodedLossily) {
  struct Case {
    const char* name;
    std::string bytes;  // without the terminator, which the heap copy adds
    std::string display;
    std::string debug;
  };
  const std::vector<Case> cases = {
      {"cut at the end", "ab\xe2", "ab" REPLACEMENT, "\"ab\\xe2\""},
      {"lone byte", "\xff", REPLACEMENT, "\"\\xff\""},
      {"latin-1", "caf\xe9", "caf" REPLACEMENT, "\"caf\\xe9\""},
      {"three bytes of four", "\xf0\x9f\x98", REPLACEMENT, "\"\\xf0\\x9f\\x98\""},
      {"surrogate", "\xed\xa0\x80", REPLACEMENT REPLACEMENT REPLACEMENT, "\"\\xed\\xa0\\x80\""},
      {"valid", "h\xc3\xa9\n", "h\xc3\xa9\n", "\"h\xc3\xa9\\n\""},
      {"empty", "", "", "\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBytes heap(c.bytes.c_str(), c.bytes.size() + 1);
    const char* text = heap.p;
    EXPECT_EQ(both_paths("{}"_f, text), c.display);
    EXPECT_EQ(both_paths("{:?}"_f, text), c.debug);
    char* mutable_text = heap.p;
    EXPECT_EQ(both_paths("{}|{:?}"_f, mutable_text, mutable_text), c.display + "|" + c.debug);
  }
  EXPECT_EQ(both_paths("{} {:?}"_f, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)),
            "(null) \"(null)\"");
}

TEST(OutsideText, CharacterArraysStopAtTheirEnd) {
  char latin1[5] = "caf\xe9";
  EXPECT_EQ(both_paths("{} {:?}"_f, latin1, latin1), "caf" REPLACEMENT " \"caf\\xe9\"");
  // No terminator: the array's length bounds the text and the decoder.
  const char unterminated[3] = {'a', 'b', '\xe2'};
  EXPECT_EQ(both_paths("{} {:?}"_f, unterminated, unterminated), "ab" REPLACEMENT " \"ab\\xe2\"");
  const char with_nul[6] = {'o', 'k', '\0', '\xff', '\xff', '\xff'};
  EXPECT_EQ(both_paths("{}"_f, with_nul), "ok");
}

// Each broken sequence counts as one character, so width and precision
// work on the text as shown.
TEST(OutsideText, PaddingCountsEachReplacementAsOneCharacter) {
  const char* latin1 = "caf\xe9";
  const char* broken_twice = "a\xff" "b\xff" "c";
  EXPECT_EQ(both_paths("[{:>6}]"_f, latin1), "[  caf" REPLACEMENT "]");
  EXPECT_EQ(both_paths("[{:*^7}]"_f, latin1), "[*caf" REPLACEMENT "**]");
  EXPECT_EQ(both_paths("[{:3}]"_f, latin1), "[caf" REPLACEMENT "]");
  EXPECT_EQ(both_paths("[{:.2}]"_f, broken_twice), "[a" REPLACEMENT "]");
  EXPECT_EQ(both_paths("[{:.3}]"_f, broken_twice), "[a" REPLACEMENT "b]");
  EXPECT_EQ(both_paths("[{:.1}]"_f, broken_twice), "[a]");
  EXPECT_EQ(both_paths("[{:.0}]"_f, broken_twice), "[]");
  EXPECT_EQ(both_paths("[{:<6.4}]"_f, broken_twice), "[a" REPLACEMENT "b" REPLACEMENT "  ]");
  EXPECT_EQ(both_paths("[{:>4.9}]"_f, "\xff"), "[   " REPLACEMENT "]");
}

TEST(OutsideText, CharactersThatAreNoScalarValueFormatAsReplacement) {
  for (char32_t c : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(0xFFFFFFFF)}) {
    SCOPED_TRACE(static_cast<u32>(c));
    EXPECT_EQ(both_paths("{}"_f, c), REPLACEMENT);
    EXPECT_EQ(both_paths("{:>3}"_f, c), "  " REPLACEMENT);
    EXPECT_EQ(both_paths("{:?}"_f, c), "'" REPLACEMENT "'");
  }
  // A sink's default write_char, reached by a formatting function directly.
  struct Raw {
    char32_t c;
    fmt::Result display(fmt::Formatter& f) const { return f.write_char(c); }
  };
  EXPECT_EQ(both_paths("{}{}"_f, Raw{char32_t(0xDABC)}, Raw{U'é'}), REPLACEMENT "\xc3\xa9");
}
