// The death-test pattern of a panic with an exact message:
//
//   EXPECT_DEATH(f(), test_support::panic_regex("overflow when adding durations"));
//
// The message is matched literally, newlines and backticks included.
#pragma once

#include <string>

namespace test_support {

inline std::string literal_regex(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

inline std::string panic_regex(const std::string& message) {
  return "panicked at '" + literal_regex(message) + "', ";
}

}  // namespace test_support
