// Float text against the C and C++ libraries: shortest digits against
// std::to_chars, exact digits against glibc's printf, float parsing against
// strtod and strtof, integer parsing against std::from_chars. Random inputs
// from fixed seeds; the count drops a hundredfold in sanitizer and Debug
// builds (random_scale.hpp).
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <system_error>

#include "random_scale.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/str.hpp"

using namespace vesh::literals;
using test_support::random_cases;

namespace {

struct StdSink {
  std::string text;
  vesh::fmt::Result write_str(vesh::str s) {
    text.append(s.data(), s.len());
    return vesh::Ok();
  }
};

template <vesh::fmt::FixedString S, class... Args>
std::string ours(const vesh::fmt::FormatString<S>& fs, const Args&... args) {
  StdSink sink;
  (void)vesh::fmt::write(sink, fs, args...);
  return sink.text;
}

// Scientific text ("1.25e-3", "1.25e-03", "1.25E+03") as its significant
// digits and the exponent of the first.
struct Sci {
  std::string digits;
  long exp;
  bool operator==(const Sci&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Sci& s) { return os << s.digits << "e" << s.exp; }

Sci sci(const std::string& text) {
  Sci s{"", 0};
  std::size_t e = text.find_first_of("eE");
  for (std::size_t i = 0; i < e; ++i)
    if (text[i] >= '0' && text[i] <= '9') s.digits += text[i];
  s.exp = std::strtol(text.c_str() + e + 1, nullptr, 10);
  if (text[0] == '-') s.digits = "-" + s.digits;
  return s;
}

template <class T>
T from_bits(std::uint64_t b) {
  T v;
  if constexpr (sizeof(T) == 8) {
    std::memcpy(&v, &b, 8);
  } else {
    auto b32 = static_cast<std::uint32_t>(b);
    std::memcpy(&v, &b32, 4);
  }
  return v;
}

// Outside templates: clang++ 14 does not instantiate a literal operator
// template used inside a function template.
std::string exp_text(double v) { return ours("{:e}"_f, v); }
std::string exp_text(float v) { return ours("{:e}"_f, v); }

template <class T>
Sci shortest_ours(T v) {
  return sci(exp_text(v));
}
template <class T>
Sci shortest_std(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return sci(std::string(buf, r.ptr));
}

// The exact decimal expansion of v: every binary float has one of at most
// 767 significant digits, which printf writes exactly.
std::string exact_digits(double v) {
  static char buf[1200];
  std::snprintf(buf, sizeof buf, "%.800e", std::fabs(v));
  std::string s;
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') s += *p;
  return s;
}

// Two shortest candidates that to_chars and this library may pick apart:
// the same length, both reading back as v, with v exactly halfway between
// them. The rule here rounds such a half up; to_chars takes the even one.
template <class T>
void expect_shortest(T v) {
  Sci a = shortest_ours(v), b = shortest_std(v);
  if (a == b) return;
  SCOPED_TRACE(exp_text(v));
  ASSERT_EQ(a.digits.size(), b.digits.size()) << b;
  ASSERT_EQ(a.exp, b.exp) << b;
  T back = 0;
  std::string text = exp_text(v);
  std::from_chars(text.data(), text.data() + text.size(), back);
  ASSERT_EQ(back, v);
  // Halfway: the exact expansion is the lower candidate, then a 5, then
  // nothing but zeros.
  std::string exact = exact_digits(static_cast<double>(v));
  std::size_t n = a.digits.size() - (v < 0 ? 1 : 0);
  ASSERT_EQ(exact[n], '5') << b;
  ASSERT_EQ(exact.find_first_not_of('0', n + 1), std::string::npos) << b;
  ASSERT_GT(a.digits, b.digits) << b;
}

std::string printf_text(const char* pattern, int precision, double v) {
  static char buf[2048];
  std::snprintf(buf, sizeof buf, pattern, precision, v);
  return buf;
}

}  // namespace

TEST(ShortestDifferential, F64BitPatternsMatchToChars) {
  std::mt19937_64 rng(1);
  for (long i = 0; i < random_cases(2'500'000); ++i) {
    double v = from_bits<double>(rng());
    if (!std::isfinite(v)) continue;
    expect_shortest(v);
    if (HasFatalFailure()) return;
  }
}

TEST(ShortestDifferential, F32SweepMatchesToChars) {
  // Every 431st bit pattern, with a random start: about ten million values.
  std::uint64_t step = 431;
  if (random_cases(100) < 100) step = 431 * 100 + 2;
  for (std::uint64_t b = 7; b < (std::uint64_t{1} << 32); b += step) {
    float v = from_bits<float>(b);
    if (!std::isfinite(v)) continue;
    expect_shortest(v);
    if (HasFatalFailure()) return;
  }
}

TEST(ShortestDifferential, EdgeValues) {
  for (double v : {5e-324, 1e-323, 2.2250738585072009e-308, 2.2250738585072014e-308, 1.7976931348623157e308, 1.0,
                   0.1, 0.3, 1e21, 1e22, 1e23, 9007199254740993.0, 123456789012345680.0})
    expect_shortest(v);
  for (float v : {1e-45f, 1.1754942e-38f, 1.17549435e-38f, 3.4028235e38f, 0.1f, 16777216.0f, 7.038531e-26f})
    expect_shortest(v);
}

TEST(ExactDifferential, ExponentFormMatchesPrintf) {
  std::mt19937_64 rng(2);
  for (long i = 0; i < random_cases(500'000, 50); ++i) {
    double v = from_bits<double>(rng());
    if (!std::isfinite(v)) continue;
    vesh::usize p = rng() % 40;  // 1 to 40 significant digits
    std::string want = printf_text("%.*e", static_cast<int>(p), v);
    ASSERT_EQ(sci(ours("{:.*e}"_f, p, v)), sci(want)) << want;
  }
}

TEST(ExactDifferential, FixedFormMatchesPrintfExceptTheTie) {
  std::mt19937_64 rng(3);
  for (long i = 0; i < random_cases(500'000, 100); ++i) {
    double v;
    switch (rng() % 3) {
      case 0:
        v = from_bits<double>(rng());
        break;
      case 1:  // everyday magnitudes, where the cut falls among the digits
        v = std::ldexp(static_cast<double>(rng() % 100'000'000), -static_cast<int>(rng() % 40));
        break;
      default:  // binary fractions: exact ties at the cut
        v = static_cast<double>(rng() % 4096) / (1 << (rng() % 13));
        break;
    }
    if (!std::isfinite(v) || v == 0) continue;
    if (rng() % 2) v = -v;
    vesh::usize p = rng() % 31;
    std::string want = printf_text("%.*f", static_cast<int>(p), v);
    std::string got = ours("{:.*}"_f, p, v);
    if (std::fabs(v) == 0.5 && p == 0) {
      // A tie with no digit before the cut rounds up here; printf rounds to
      // the even zero.
      EXPECT_EQ(got, v < 0 ? "-1" : "1");
      EXPECT_EQ(want, v < 0 ? "-0" : "0");
      continue;
    }
    ASSERT_EQ(got, want) << v << " " << p;
  }
  EXPECT_EQ(ours("{:.0}"_f, 0.5), "1");
  EXPECT_EQ(printf_text("%.*f", 0, 0.5), "0");
  EXPECT_EQ(ours("{:.0}"_f, 0.5f), "1");
}

namespace {

std::mt19937_64 text_rng(4);

std::string digit_run(std::size_t n, bool nonzero_first) {
  std::string s(n, '0');
  for (char& c : s) c = static_cast<char>('0' + text_rng() % 10);
  if (nonzero_first && n > 0) s[0] = static_cast<char>('1' + text_rng() % 9);
  return s;
}

// Decimal text of the kinds that reach every step of the parser.
std::string random_decimal() {
  std::string s = text_rng() % 4 == 0 ? "-" : "";
  switch (text_rng() % 8) {
    case 0: {  // up to 19 digits and an exponent anywhere in range
      std::string d = digit_run(1 + text_rng() % 19, true);
      if (text_rng() % 2) d.insert(d.size() - text_rng() % d.size(), ".");
      s += d + "e" + std::to_string(static_cast<int>(text_rng() % 700) - 350);
      break;
    }
    case 1: {  // subnormal and below
      s += "0." + std::string(300 + text_rng() % 30, '0') + digit_run(1 + text_rng() % 25, true);
      break;
    }
    case 2: {  // long: up to 800 digits
      s += digit_run(20 + (text_rng() % 4 == 0 ? text_rng() % 780 : text_rng() % 60), true);
      s += "e" + std::to_string(static_cast<int>(text_rng() % 1400) - 1100);
      break;
    }
    case 3: {  // near halfway: the exact midpoint of two doubles, nudged
      double v = from_bits<double>(text_rng() & 0x7FEFFFFFFFFFFFFFull);
      long double mid = (static_cast<long double>(v) + std::nextafter(v, INFINITY)) / 2;
      char buf[1000];
      // Mostly enough digits to reach the midpoint's neighbourhood; now and
      // then all of them (printing hundreds of digits is slow).
      int digits = text_rng() % 16 == 0 ? static_cast<int>(17 + text_rng() % 760) : static_cast<int>(17 + text_rng() % 40);
      std::snprintf(buf, sizeof buf, "%.*Le", digits, mid);
      s += buf;
      if (text_rng() % 3 == 0) {
        std::size_t e = s.find('e');
        s.insert(e, text_rng() % 2 ? "1" : "000001");
      }
      break;
    }
    case 4: {  // everyday numbers
      s += digit_run(1 + text_rng() % 8, false) + "." + digit_run(text_rng() % 8, false);
      break;
    }
    case 5: {  // far outside the range
      s += digit_run(1 + text_rng() % 5, false) + "e" + (text_rng() % 2 ? "-" : "") +
           std::to_string(300 + text_rng() % 100000);
      break;
    }
    case 6: {  // shortest text of a random double
      double v = from_bits<double>(text_rng());
      if (!std::isfinite(v)) v = 1.5;
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v));
      s += std::string(buf, r.ptr);
      break;
    }
    default: {  // the same for f32, and halfway between two f32
      float v = from_bits<float>(text_rng() & 0x7F7FFFFF);
      double mid = (static_cast<double>(v) + std::nextafter(v, INFINITY)) / 2;
      char buf[200];
      std::snprintf(buf, sizeof buf, "%.*e", static_cast<int>(8 + text_rng() % 60), text_rng() % 2 ? mid : v);
      s += buf;
      break;
    }
  }
  return s;
}

template <class T>
std::uint64_t bits_of(T v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof v);
  return b;
}

}  // namespace

TEST(ParseDifferential, RandomDecimalsMatchStrtodAndStrtof) {
  for (long i = 0; i < random_cases(2'500'000, 250); ++i) {
    std::string s = random_decimal();
    vesh::str text(s.data(), s.size());
    auto d = vesh::parse<double>(text);
    ASSERT_TRUE(d.is_ok()) << s;
    ASSERT_EQ(bits_of(d.unwrap()), bits_of(std::strtod(s.c_str(), nullptr))) << s;
    auto f = vesh::parse<float>(text);
    ASSERT_TRUE(f.is_ok()) << s;
    ASSERT_EQ(bits_of(f.unwrap()), bits_of(std::strtof(s.c_str(), nullptr))) << s;
  }
}

TEST(ParseDifferential, ShortestTextMatchesFromChars) {
  std::mt19937_64 rng(5);
  for (long i = 0; i < random_cases(2'000'000); ++i) {
    double v = from_bits<double>(rng());
    if (!std::isfinite(v)) continue;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    double back = 0;
    std::from_chars(buf, r.ptr, back);
    auto ours_back = vesh::parse<double>(vesh::str(buf, static_cast<std::size_t>(r.ptr - buf)));
    ASSERT_EQ(bits_of(ours_back.unwrap()), bits_of(back)) << std::string(buf, r.ptr);
    ASSERT_EQ(bits_of(back), bits_of(v));
  }
}

namespace {

// What this library's integer parsing must answer for `s`, derived from
// std::from_chars: "ok:<value>" or the error kind's name.
template <class T>
std::string expected_int(const std::string& s, int radix) {
  if (s.empty()) return "Empty";
  std::size_t start = 0;
  bool negative = false;
  if (s[0] == '+') {
    start = 1;
  } else if (s[0] == '-' && std::numeric_limits<T>::is_signed) {
    negative = true;
    start = 0;  // from_chars takes the minus itself
    if (s.size() == 1) return "Empty";
  }
  if (start == s.size()) return "Empty";
  // A second sign after '+' is a digit error; from_chars would take '-'.
  if (start == 1 && s[1] == '-') return "InvalidDigit";
  T value{};
  auto r = std::from_chars(s.data() + start, s.data() + s.size(), value, radix);
  if (r.ec == std::errc::invalid_argument) return "InvalidDigit";
  if (r.ec == std::errc::result_out_of_range) return negative ? "Underflow" : "Overflow";
  if (r.ptr != s.data() + s.size()) return "InvalidDigit";
  return "ok:" + std::to_string(value);
}

template <class T>
std::string actual_int(const std::string& s, int radix) {
  auto r = vesh::num::from_str_radix<T>(vesh::str(s.data(), s.size()), static_cast<vesh::u32>(radix));
  if (r.is_ok()) return "ok:" + std::to_string(r.unwrap());
  switch (r.unwrap_err().kind()) {
    case vesh::num::IntErrorKind::Empty:
      return "Empty";
    case vesh::num::IntErrorKind::InvalidDigit:
      return "InvalidDigit";
    case vesh::num::IntErrorKind::Overflow:
      return "Overflow";
    case vesh::num::IntErrorKind::Underflow:
      return "Underflow";
    case vesh::num::IntErrorKind::Zero:
      break;
  }
  return "Zero";
}

std::string in_radix(unsigned __int128 v, int radix) {
  if (v == 0) return "0";
  std::string s;
  while (v > 0) {
    s.insert(s.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[static_cast<int>(v % radix)]);
    v /= radix;
  }
  return s;
}

template <class T>
void int_cases(std::mt19937_64& rng, long count) {
  const char alphabet[] = "0123456789abcdefxyzABCDEFXYZ+- _.";
  using Wide = unsigned __int128;
  const Wide max = static_cast<Wide>(std::numeric_limits<T>::max());
  const Wide min_magnitude = std::numeric_limits<T>::is_signed ? max + 1 : 0;
  for (long i = 0; i < count; ++i) {
    int radix = 2 + static_cast<int>(rng() % 35);
    if (rng() % 2) radix = 10;
    std::string s;
    switch (rng() % 4) {
      case 0: {  // random text
        std::size_t n = rng() % 8;
        for (std::size_t k = 0; k < n; ++k) s += alphabet[rng() % (sizeof alphabet - 1)];
        break;
      }
      case 1: {  // every boundary: max, max + 1, min, min - 1, with leading zeros and signs
        Wide pick[] = {max, max + 1, min_magnitude, min_magnitude + 1, max / radix, 0};
        Wide m = pick[rng() % 6];
        bool minus = std::numeric_limits<T>::is_signed && rng() % 2;
        s = (minus ? "-" : rng() % 4 == 0 ? "+" : "") + std::string(rng() % 3, '0') + in_radix(m, radix);
        break;
      }
      default: {  // random values of every length
        Wide m = (static_cast<Wide>(rng()) << 64 | rng()) >> (rng() % 128);
        bool minus = std::numeric_limits<T>::is_signed && rng() % 2;
        s = (minus ? "-" : "") + in_radix(m, radix);
        if (rng() % 4 == 0) s[rng() % s.size()] = alphabet[rng() % (sizeof alphabet - 1)];
        break;
      }
    }
    // from_chars reads letters of either case as digits, as this library does.
    ASSERT_EQ(actual_int<T>(s, radix), expected_int<T>(s, radix)) << '"' << s << "\" radix " << radix;
  }
}

}  // namespace

TEST(IntParseDifferential, EveryWidthMatchesFromChars) {
  std::mt19937_64 rng(6);
  long n = random_cases(500'000);
  int_cases<signed char>(rng, n);
  int_cases<unsigned char>(rng, n);
  int_cases<short>(rng, n);
  int_cases<unsigned short>(rng, n);
  int_cases<int>(rng, n);
  int_cases<unsigned>(rng, n);
  int_cases<long>(rng, n);
  int_cases<unsigned long>(rng, n);
}
