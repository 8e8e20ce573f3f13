// Sinks for tests: collect formatted text into a std::string, or fail after
// a number of bytes.
#pragma once

#include <string>

#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/fmt/write.hpp"

namespace test_support {

struct StringSink {
  std::string text;
  vesh::fmt::Result write_str(vesh::str s) {
    text.append(s.data(), s.len());
    return vesh::Ok();
  }
};

// Accepts `budget` bytes in total, then fails every write.
struct FailingSink {
  std::size_t budget;
  std::string text;
  vesh::fmt::Result write_str(vesh::str s) {
    if (s.len() > budget) return vesh::Err(vesh::fmt::Error{});
    budget -= s.len();
    text.append(s.data(), s.len());
    return vesh::Ok();
  }
};

inline std::string run(const vesh::fmt::Arguments& args) {
  StringSink sink;
  (void)vesh::fmt::write(vesh::fmt::WriteRef(sink), args);
  return sink.text;
}

// Formats `value` by `Trait` with a formatter set up by `setup`.
template <template <class> class Trait, class T, class Setup>
std::string format_with(const T& value, Setup&& setup) {
  StringSink sink;
  vesh::fmt::Formatter f{vesh::fmt::WriteRef(sink)};
  setup(f);
  (void)Trait<T>::fmt(value, f);
  return sink.text;
}

}  // namespace test_support
