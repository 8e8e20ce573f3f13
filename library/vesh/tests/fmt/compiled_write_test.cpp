// A format string written into a sink of known type is compiled into its
// caller; through a WriteRef the driver runs. The two must be one engine:
// the same calls reach the sink, in the same order, and a sink that fails
// at any of them stops both at the same place.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vesh/fmt/format_args.hpp"

using namespace vesh;
using namespace vesh::literals;

namespace {

// Records every call, "s:text" or "c:char", and fails the call numbered
// `fail_at` (counting from 0) and all after it.
struct Recorder {
  usize fail_at;
  std::vector<std::string> calls;
  fmt::Result write_str(str s) {
    if (calls.size() >= fail_at) return Err(fmt::Error{});
    calls.push_back("s:" + std::string(s.data(), s.len()));
    return Ok();
  }
  fmt::Result write_char(char32_t c) {
    if (calls.size() >= fail_at) return Err(fmt::Error{});
    calls.push_back("c:" + std::to_string(static_cast<u32>(c)));
    return Ok();
  }
};

// Writes `fs` both ways with a sink that fails at call `fail_at`; returns
// how many calls went through.
template <fmt::FixedString S, class... Args>
usize compare(usize fail_at, const fmt::FormatString<S>& fs, const Args&... args) {
  SCOPED_TRACE(fail_at == USIZE_MAX ? std::string("no failure") : "failing at call " + std::to_string(fail_at));
  Recorder compiled{fail_at, {}};
  Recorder driven{fail_at, {}};
  bool compiled_ok = fmt::write(compiled, fs, args...).is_ok();
  bool driven_ok = fmt::write(fmt::WriteRef(driven), fmt::format_args(fs, args...)).is_ok();
  EXPECT_EQ(compiled.calls, driven.calls);
  EXPECT_EQ(compiled_ok, driven_ok);
  return compiled.calls.size();
}

// The same calls without failure, and with a sink that fails at each of
// them in turn.
template <fmt::FixedString S, class... Args>
void expect_same(const fmt::FormatString<S>& fs, const Args&... args) {
  usize calls = compare(USIZE_MAX, fs, args...);
  for (usize fail_at = 0; fail_at < calls; ++fail_at) compare(fail_at, fs, args...);
}

// Changes the width and leaves it so: the driver hands the changed
// formatter to the next placeholder of a string without placement records.
struct LeavesWidth {
  fmt::Result display(fmt::Formatter& f) const {
    f.set_width(usize{6});
    f.set_flags(fmt::SIGN_PLUS);
    return f.write_str("w");
  }
};

// Fails by itself, while the sink does not.
struct Fails {
  fmt::Result display(fmt::Formatter&) const { return Err(fmt::Error{}); }
};

// Writes into its formatter, which runs the driver on the same sink.
struct Pair {
  int a, b;
  fmt::Result display(fmt::Formatter& f) const { return fmt::write(f, "({}, {:>3})"_f, a, b); }
};

}  // namespace

TEST(CompiledWrite, SameCallsAsTheDriver) {
  int x = 0;
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"", [] { expect_same(""_f); }},
      {"text", [] { expect_same("te{{x}}t"_f); }},
      {"in order", [] { expect_same("a{}b{}c"_f, 1, -2); }},
      {"leading and trailing", [] { expect_same("{}{}"_f, "x", 7u); }},
      {"empty values", [] { expect_same("{}{}{:.0}"_f, str(), "", "x"); }},
      {"explicit", [] { expect_same("{1} {0} {1}"_f, "a", "b"); }},
      {"right", [] { expect_same("[{:>12}]"_f, -1234567); }},
      {"zero padded", [] { expect_same("{:08}"_f, -42); }},
      {"zero padded wide", [] { expect_same("{:08}"_f, i64(-9223372036854775807ll - 1)); }},
      {"hex", [] { expect_same("{:#x} {:X} {:#06x}"_f, 255, u64(~0ull), 7); }},
      {"binary octal", [] { expect_same("{:#010b} {:o}"_f, 5, 8); }},
      {"sign", [] { expect_same("{:+} {:+}"_f, 7, -7); }},
      {"center fill", [] { expect_same("{:é^9}|{:*<4}"_f, -3, "ab"); }},
      {"128 bits", [] { expect_same("{:>45}|{:#x}"_f, i128(-1) << 100, u128(1) << 70); }},
      {"text options", [] { expect_same("{:<5}|{:>5.3}|{:.0}"_f, "ab", "hello", "x"); }},
      {"width argument", [] { expect_same("{:1$}|{:>1$}"_f, 7, usize{9}); }},
      {"precision argument", [] { expect_same("{:.*}|{}"_f, 3u, "hello", "hello"); }},
      {"both from arguments", [] { expect_same("{0:>1$.2$}"_f, "abcdef", usize{8}, u8{3}); }},
      {"debug", [] { expect_same("{:?} {:x?} {:#X?}"_f, str("q\n"), 255, 255); }},
      {"exponent", [] { expect_same("{:e} {:>9.1E}"_f, 1200, 1250); }},
      {"pointer", [&] { expect_same("{:p} {:#p}"_f, static_cast<const void*>(&x), static_cast<const void*>(&x)); }},
      {"characters", [] { expect_same("{} {:>3} {}"_f, U'é', U'x', true); }},
      {"nested", [] { expect_same("<{}> <{:>20}>"_f, Pair{1, 2}, Pair{3, 4}); }},
      {"options left behind", [] { expect_same("{}{}"_f, LeavesWidth{}, 42); }},
      {"options reset", [] { expect_same("{}{:<3}"_f, LeavesWidth{}, 42); }},
      {"formatting error", [] { expect_same("a{}b{}"_f, 1, Fails{}); }},
  };
  for (const auto& [name, run] : cases) {
    SCOPED_TRACE(name);
    run();
  }
}

// A piece is written even when empty, so a sink that fails on its first
// call fails the write although the value after the piece writes nothing.
TEST(CompiledWrite, EmptyPiecesReachTheSink) {
  const str nothing;
  Recorder compiled{0, {}};
  Recorder driven{0, {}};
  EXPECT_TRUE(fmt::write(compiled, "{}"_f, nothing).is_err());
  EXPECT_TRUE(fmt::write(fmt::WriteRef(driven), fmt::format_args("{}"_f, nothing)).is_err());
  // With placement records too, and between two placeholders.
  Recorder counted{USIZE_MAX, {}};
  EXPECT_TRUE(fmt::write(counted, "{}{:>0}"_f, nothing, nothing).is_ok());
  EXPECT_EQ(counted.calls, (std::vector<std::string>{"s:", "s:", "s:", "s:"}));
  expect_same("{}{:>0}"_f, nothing, nothing);
  expect_same("{}"_f, nothing);
}
