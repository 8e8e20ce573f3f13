// The text a format string makes of its arguments, as a std::string:
//
//   EXPECT_EQ(test_support::render("{:?}"_f, value), "Some(3)");
//
// The format string is written at the call, outside any template, which is
// where clang++ 14 evaluates the literal during compilation.
#pragma once

#include <string>

#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"

namespace test_support {

template <vesh::fmt::FixedString S, class... Args>
std::string render(const vesh::fmt::FormatString<S>& fs, const Args&... args) {
  StringSink sink;
  (void)vesh::fmt::write(sink, fs, args...);
  return sink.text;
}

}  // namespace test_support
