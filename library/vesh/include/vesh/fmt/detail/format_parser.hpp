// The compile-time parser of format strings; used by vesh/fmt/format_string.hpp.
//
// `parse(text)` runs during compilation only: its result initialises a
// constexpr variable. It cuts the text into pieces (with "{{" and "}}"
// unescaped), describes each placeholder as an ArgSpec and lists the
// runtime argument entries the placeholders refer to: one per distinct
// (argument, trait) pair and one per argument used as a count. A malformed
// string stops the parse at its first fault, recorded as a ParseError.
#pragma once

#include "vesh/fmt/arguments.hpp"
#include "vesh/primitives.hpp"

namespace vesh::fmt::detail {

// The trait a value entry formats with, or Count for a width or precision.
enum class EntryKind : u8 {
  Display,
  Debug,
  LowerHex,
  UpperHex,
  Octal,
  Binary,
  LowerExp,
  UpperExp,
  Pointer,
  Count,
};

// One runtime argument entry: which argument of the call and how it is used.
struct Entry {
  EntryKind kind;
  usize arg;
};

// What is wrong with a malformed string. The parser stops at the first
// fault and records it; the format string type turns it into one compile
// error, so a malformed string costs one message rather than a cascade.
enum class ParseError : u8 {
  None,
  UnmatchedOpenBrace,
  UnmatchedCloseBrace,
  InvalidPlaceholder,
  UnknownTrait,
  NamedArguments,
  InvalidPrecision,
  NumberTooLarge,
  InvalidUtf8,
};

// What the parser found. Every count is bounded by the string's length, so
// arrays of N elements always suffice; the format string type copies the
// used prefix into exactly sized static arrays.
template <usize N>
struct Parsed {
  char text[N]{};  // the unescaped text of all pieces, back to back
  usize text_len = 0;
  usize piece_end[N]{};  // piece i is text[piece_end[i-1] .. piece_end[i]]
  usize piece_count = 0;
  ArgSpec specs[N]{};  // positions and count parameters index `entries`
  usize spec_count = 0;
  Entry entries[N]{};
  usize entry_count = 0;
  usize count_entries = 0;
  // True when some placeholder needs more than "argument i, default options".
  bool needs_specs = false;
  // How many arguments the implicit placeholders ({} and .*) consume.
  usize implicit_args = 0;
  // One past the highest explicit argument index, 0 when there is none.
  usize explicit_end = 0;
  // The first fault and the byte offset where it was found; the record
  // then holds what was parsed before it.
  ParseError error = ParseError::None;
  usize error_at = 0;
};

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_align(char c) { return c == '<' || c == '^' || c == '>'; }
constexpr bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// The length of the UTF-8 sequence that starts with byte b (valid input).
constexpr usize utf8_width(u8 b) { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

// Pieces become `str` values, which are always UTF-8. Returns the offset of
// the first byte that is not part of a valid sequence, or `len`.
constexpr usize utf8_error_at(const char* s, usize len) {
  usize i = 0;
  while (i < len) {
    u8 b = static_cast<u8>(s[i]);
    usize width;
    u32 c;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      width = 2;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      width = 3;
      c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      width = 4;
      c = b & 0x07;
    } else {
      return i;
    }
    if (i + width > len) return i;
    for (usize k = 1; k < width; ++k) {
      u8 cont = static_cast<u8>(s[i + k]);
      if ((cont & 0xC0) != 0x80) return i;
      c = (c << 6) | (cont & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF.
    if ((width == 3 && c < 0x800) || (width == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
      return i;
    i += width;
  }
  return len;
}

constexpr char32_t decode_utf8(const char* s, usize width) {
  u8 b = static_cast<u8>(s[0]);
  if (width == 1) return b;
  u32 c = b & (width == 2 ? 0x1F : width == 3 ? 0x0F : 0x07);
  for (usize k = 1; k < width; ++k) c = (c << 6) | (static_cast<u8>(s[k]) & 0x3F);
  return c;
}

template <usize N>
class Parser {
 public:
  constexpr explicit Parser(const char (&s)[N]) : s_(s) {}

  constexpr Parsed<N> run() {
    usize bad = utf8_error_at(s_, len_);
    if (bad != len_) {
      i_ = bad;
      fail(ParseError::InvalidUtf8);
      return out_;
    }
    usize piece_start = 0;
    while (true) {
      // Literal text up to the next placeholder.
      while (i_ < len_) {
        char c = s_[i_];
        if (c == '{') {
          if (peek(1) == '{') {
            out_.text[out_.text_len++] = '{';
            i_ += 2;
            continue;
          }
          break;
        }
        if (c == '}') {
          if (peek(1) == '}') {
            out_.text[out_.text_len++] = '}';
            i_ += 2;
            continue;
          }
          fail(ParseError::UnmatchedCloseBrace);
          return out_;
        }
        out_.text[out_.text_len++] = c;
        ++i_;
      }
      if (i_ == len_) {
        // A trailing piece exists only when it holds text.
        if (out_.text_len > piece_start) out_.piece_end[out_.piece_count++] = out_.text_len;
        return out_;
      }
      out_.piece_end[out_.piece_count++] = out_.text_len;
      piece_start = out_.text_len;
      ++i_;  // the '{'
      placeholder();
      if (failed()) return out_;
    }
  }

 private:
  // A count as written: none, a literal, from an argument, or '*'.
  struct RawCount {
    enum Kind { None, Literal, Arg, Star } kind = None;
    usize value = 0;
  };

  constexpr char peek(usize ahead) const { return i_ + ahead < len_ ? s_[i_ + ahead] : '\0'; }
  constexpr bool at_end() const { return i_ >= len_; }
  constexpr bool failed() const { return out_.error != ParseError::None; }
  // Records the first fault at the current offset; the callers return at
  // once, so nothing after it is parsed.
  constexpr void fail(ParseError error) {
    if (failed()) return;
    out_.error = error;
    out_.error_at = i_;
  }

  constexpr usize number() {
    usize n = 0;
    while (!at_end() && is_digit(s_[i_])) {
      usize digit = static_cast<usize>(s_[i_] - '0');
      if (n > (USIZE_MAX - digit) / 10) {
        fail(ParseError::NumberTooLarge);
        return 0;
      }
      n = n * 10 + digit;
      ++i_;
    }
    return n;
  }

  // An explicit argument index, remembered for the range check.
  constexpr usize explicit_arg(usize index) {
    if (index + 1 > out_.explicit_end) out_.explicit_end = index + 1;
    return index;
  }

  constexpr usize entry(EntryKind kind, usize arg) {
    for (usize k = 0; k < out_.entry_count; ++k)
      if (out_.entries[k].kind == kind && out_.entries[k].arg == arg) return k;
    out_.entries[out_.entry_count] = Entry{kind, arg};
    if (kind == EntryKind::Count) ++out_.count_entries;
    return out_.entry_count++;
  }

  constexpr SpecCount count(RawCount raw) {
    switch (raw.kind) {
      case RawCount::None:
        return SpecCount::implied();
      case RawCount::Literal:
        return SpecCount::is(raw.value);
      case RawCount::Arg:
      case RawCount::Star:
        break;
    }
    return SpecCount::param(entry(EntryKind::Count, raw.value));
  }

  constexpr RawCount count_digits() {
    usize n = number();
    if (failed()) return RawCount{};
    if (!at_end() && s_[i_] == '$') {
      ++i_;
      return RawCount{RawCount::Arg, explicit_arg(n)};
    }
    return RawCount{RawCount::Literal, n};
  }

  constexpr void placeholder() {
    bool has_arg = false;
    usize arg = 0;
    if (!at_end() && is_digit(s_[i_])) {
      has_arg = true;
      arg = number();
      if (failed()) return;
    } else if (!at_end() && is_ident_start(s_[i_])) {
      return fail(ParseError::NamedArguments);
    }

    char32_t fill = U' ';
    rt::Alignment align = rt::Alignment::Unknown;
    u32 flags = 0;
    RawCount width;
    RawCount precision;
    EntryKind kind = EntryKind::Display;

    if (!at_end() && s_[i_] == ':') {
      ++i_;
      // Any character is a fill when an alignment follows it.
      if (!at_end()) {
        usize w = utf8_width(static_cast<u8>(s_[i_]));
        if (is_align(peek(w))) {
          fill = decode_utf8(s_ + i_, w);
          i_ += w;
        }
        if (!at_end() && is_align(s_[i_])) {
          align = s_[i_] == '<' ? rt::Alignment::Left : s_[i_] == '>' ? rt::Alignment::Right : rt::Alignment::Center;
          ++i_;
        }
      }
      if (!at_end() && s_[i_] == '+') {
        flags |= SIGN_PLUS;
        ++i_;
      } else if (!at_end() && s_[i_] == '-') {
        flags |= SIGN_MINUS;
        ++i_;
      }
      if (!at_end() && s_[i_] == '#') {
        flags |= ALTERNATE;
        ++i_;
      }
      // "0$" is a width taken from argument 0, not the zero flag.
      if (!at_end() && s_[i_] == '0' && peek(1) != '$') {
        flags |= SIGN_AWARE_ZERO_PAD;
        ++i_;
      }
      if (!at_end() && is_digit(s_[i_])) width = count_digits();
      if (failed()) return;
      if (!at_end() && s_[i_] == '.') {
        ++i_;
        if (!at_end() && s_[i_] == '*') {
          ++i_;
          // The precision comes from the next implicit argument, before
          // the value's own.
          precision = RawCount{RawCount::Star, out_.implicit_args++};
        } else if (!at_end() && is_digit(s_[i_])) {
          precision = count_digits();
          if (failed()) return;
        } else {
          return fail(ParseError::InvalidPrecision);
        }
      }
      if (!at_end()) {
        char c = s_[i_];
        if (c == '?') {
          kind = EntryKind::Debug;
          ++i_;
        } else if ((c == 'x' || c == 'X') && peek(1) == '?') {
          kind = EntryKind::Debug;
          flags |= c == 'x' ? DEBUG_LOWER_HEX : DEBUG_UPPER_HEX;
          i_ += 2;
        } else if (is_ident_start(c)) {
          if (peek(1) != '}') return fail(ParseError::UnknownTrait);
          switch (c) {
            case 'x':
              kind = EntryKind::LowerHex;
              break;
            case 'X':
              kind = EntryKind::UpperHex;
              break;
            case 'o':
              kind = EntryKind::Octal;
              break;
            case 'b':
              kind = EntryKind::Binary;
              break;
            case 'e':
              kind = EntryKind::LowerExp;
              break;
            case 'E':
              kind = EntryKind::UpperExp;
              break;
            case 'p':
              kind = EntryKind::Pointer;
              break;
            default:
              return fail(ParseError::UnknownTrait);
          }
          ++i_;
        }
      }
    }

    if (at_end()) return fail(ParseError::UnmatchedOpenBrace);
    if (s_[i_] != '}') return fail(ParseError::InvalidPlaceholder);
    ++i_;

    if (has_arg)
      arg = explicit_arg(arg);
    else
      arg = out_.implicit_args++;

    usize index = out_.spec_count;
    usize position = entry(kind, arg);
    ArgSpec spec{position, fill, align, flags, count(precision), count(width)};
    if (fill != U' ' || align != rt::Alignment::Unknown || flags != 0 || width.kind != RawCount::None ||
        precision.kind != RawCount::None || arg != index || position != index)
      out_.needs_specs = true;
    out_.specs[out_.spec_count++] = spec;
  }

  const char (&s_)[N];
  usize len_ = N - 1;
  usize i_ = 0;
  Parsed<N> out_{};
};

// A malformed string gives an empty record beside its fault, so that
// nothing built from the record fails a second time.
template <usize N>
constexpr Parsed<N> parse(const char (&s)[N]) {
  Parsed<N> out = Parser<N>(s).run();
  if (out.error == ParseError::None) return out;
  Parsed<N> empty{};
  empty.error = out.error;
  empty.error_at = out.error_at;
  return empty;
}

}  // namespace vesh::fmt::detail
