// The text a format string makes of its arguments, as a std::string.
//
//   EXPECT_EQ(test_support::render("{:?}"_f, path), "\"a/b\"");
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"

namespace test_support {

template <vesh::fmt::FixedString S, class... Args>
std::string render(const vesh::fmt::FormatString<S>& fs, const Args&... args) {
  StringSink sink;
  EXPECT_TRUE(vesh::fmt::write(sink, fs, args...).is_ok());
  return sink.text;
}

}  // namespace test_support
