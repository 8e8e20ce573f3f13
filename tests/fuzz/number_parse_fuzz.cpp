// Float and integer parsing of arbitrary text. Floats must equal strtod and
// strtof wherever the text is in the grammar both accept, and every result
// must read back: formatting a parsed value and parsing that gives the same
// bits. Integers must agree with std::from_chars in every radix the first
// byte picks.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/str.hpp"

using namespace vesh::literals;

namespace {

struct StdSink {
  std::string text;
  vesh::fmt::Result write_str(vesh::str s) {
    text.append(s.data(), s.len());
    return vesh::Ok();
  }
};

// Whether strtod reads exactly what this library's grammar accepts: an
// optional sign, digits with at most one point and at least one digit, an
// optional exponent with digits. (strtod also takes spaces, hexadecimal and
// "nan(...)", which are no floats here.)
bool in_grammar(const std::string& s) {
  std::size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == n;
}

template <class T>
std::uint64_t bits(T v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof v);
  return b;
}

void check_float(const std::string& s) {
  vesh::str text(s.data(), s.size());
  auto d = vesh::parse<double>(text);
  auto f = vesh::parse<float>(text);
  if (d.is_ok() != f.is_ok()) std::abort();
  bool grammar = in_grammar(s);
  if (grammar && d.is_err()) std::abort();
  if (d.is_err()) return;
  if (grammar) {
    if (bits(d.unwrap()) != bits(std::strtod(s.c_str(), nullptr))) std::abort();
    if (bits(f.unwrap()) != bits(std::strtof(s.c_str(), nullptr))) std::abort();
  }
  // Shortest text reads back as the same value (Debug keeps the sign of zero).
  double v = d.unwrap();
  if (std::isfinite(v)) {
    StdSink sink;
    (void)vesh::fmt::write(sink, "{:?}"_f, v);
    auto back = vesh::parse<double>(vesh::str(sink.text.data(), sink.text.size()));
    if (back.is_err() || bits(back.unwrap()) != bits(v)) std::abort();
  }
}

template <class T>
void check_int(const std::string& s, int radix) {
  auto r = vesh::num::from_str_radix<T>(vesh::str(s.data(), s.size()), static_cast<vesh::u32>(radix));
  // from_chars takes no '+', so it sees what follows one.
  std::size_t start = !s.empty() && s[0] == '+' && (s.size() < 2 || s[1] != '-') ? 1 : 0;
  T value{};
  auto c = std::from_chars(s.data() + start, s.data() + s.size(), value, radix);
  bool whole = c.ec == std::errc() && c.ptr == s.data() + s.size();
  if (r.is_ok() != whole) std::abort();
  if (r.is_ok() && r.unwrap() != value) std::abort();
  if (c.ec == std::errc::result_out_of_range && r.is_ok()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  if (size == 0) return 0;
  std::string s(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Only valid UTF-8 is a str.
  if (vesh::str_::from_utf8(vesh::Slice<const vesh::u8>(reinterpret_cast<const vesh::u8*>(s.data()), s.size())).is_err())
    return 0;
  check_float(s);
  int radix = 2 + data[0] % 35;
  check_int<int>(s, radix);
  check_int<unsigned long long>(s, radix);
  check_int<signed char>(s, 10);
  return 0;
}
