// `FormatString<S>` and the literal `"..."_f`: a format string compiled
// during compilation.
//
//   using namespace vesh::literals;
//   vesh::fmt::write(sink, "{} is {:>8.2}\n"_f, name, value);
//
// `"..."_f` parses its text while the program compiles (the syntax is in
// docs/format.md); a malformed string is a compile error. The result is a
// reference to a static object whose type carries the static pieces, the
// placement records (only when a placeholder needs them) and the list of
// runtime argument entries, so nothing is parsed or allocated at run time.
//
// A function that wants its caller's position takes `FormatString<S>` by
// value: the copy made at the call site records where the call is written,
// which is how `panic("..."_f, x)` reports its caller without a macro.
// Other functions take `const FormatString<S>&`.
#pragma once

#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/detail/format_parser.hpp"
#include "vesh/fmt/fixed_string.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace vesh::fmt {

namespace detail {

// An array that may be empty: C++ has no zero-length arrays.
template <class T, usize N>
struct Array {
  T data[N];
  constexpr const T* ptr() const { return data; }
};
template <class T>
struct Array<T, 0> {
  constexpr const T* ptr() const { return nullptr; }
};

template <FixedString S>
inline constexpr auto parsed = parse(S.chars);

template <usize Len, usize N>
constexpr Array<char, Len> text_of(const Parsed<N>& p) {
  Array<char, Len> out{};
  if constexpr (Len > 0)
    for (usize i = 0; i < Len; ++i) out.data[i] = p.text[i];
  return out;
}

template <usize Count, usize N>
constexpr Array<str, Count> pieces_of(const Parsed<N>& p, const char* text) {
  Array<str, Count> out{};
  if constexpr (Count > 0) {
    usize start = 0;
    for (usize i = 0; i < Count; ++i) {
      out.data[i] = str(text + start, p.piece_end[i] - start);
      start = p.piece_end[i];
    }
  }
  return out;
}

template <class T, usize Count, usize N>
constexpr Array<T, Count> prefix_of(const T (&items)[N]) {
  Array<T, Count> out{};
  if constexpr (Count > 0)
    for (usize i = 0; i < Count; ++i) out.data[i] = items[i];
  return out;
}

}  // namespace detail

template <FixedString S>
class FormatString {
  static constexpr const auto& parsed_ = detail::parsed<S>;

 public:
  // Whether the string failed to parse; `"..."_f` reports why.
  static constexpr bool malformed = parsed_.error != detail::ParseError::None;
  // The number of static pieces, placeholders and runtime entries.
  static constexpr usize piece_count = parsed_.piece_count;
  static constexpr usize placeholder_count = parsed_.spec_count;
  static constexpr usize entry_count = parsed_.entry_count;
  static constexpr usize count_entry_count = parsed_.count_entries;
  // Whether the record carries placement records; false exactly when every
  // placeholder has default options and placeholder i formats argument i.
  static constexpr bool has_specs = parsed_.needs_specs;
  // How many call arguments the string needs at least: the implicit
  // placeholders consume arguments in order, explicit indices name theirs.
  static constexpr usize implicit_args = parsed_.implicit_args;
  static constexpr usize explicit_end = parsed_.explicit_end;

  constexpr FormatString() : loc_(panic::Location::internal_constructor(str(), 0, 0)) {}
  // A copy records where it is made: a parameter taken by value is copied
  // at the call site, and the default argument is evaluated there.
  constexpr FormatString(const FormatString&, panic::Location loc = panic::Location::caller()) : loc_(loc) {}
  FormatString& operator=(const FormatString&) = delete;

  // Where this copy was made (meaningful for by-value parameters only).
  constexpr panic::Location location() const { return loc_; }

  static constexpr Slice<const str> pieces() { return Slice<const str>(pieces_.ptr(), piece_count); }
  static constexpr Option<Slice<const ArgSpec>> specs() {
    if constexpr (has_specs) return Slice<const ArgSpec>(specs_.ptr(), placeholder_count);
    return None;
  }
  // The runtime argument entries: entry k formats call argument
  // `entries()[k].arg` with the trait `entries()[k].kind`, or carries it as
  // a count. ArgSpec positions and count parameters index this list.
  static constexpr Slice<const detail::Entry> entries() {
    return Slice<const detail::Entry>(entries_.ptr(), entry_count);
  }
  static constexpr const detail::Entry* entries_data() { return entries_.ptr(); }
  // The same records as plain arrays, for code that reads them during
  // compilation.
  static constexpr const str* pieces_data() { return pieces_.ptr(); }
  static constexpr const ArgSpec* specs_data() { return specs_.ptr(); }
  // The index of entry k among the count entries (for entries of kind Count).
  static constexpr usize count_slot(usize k) {
    usize slot = 0;
    for (usize j = 0; j < k; ++j)
      if (parsed_.entries[j].kind == detail::EntryKind::Count) ++slot;
    return slot;
  }

 private:
  static constexpr detail::Array<char, parsed_.text_len> text_ = detail::text_of<parsed_.text_len>(parsed_);
  static constexpr detail::Array<str, piece_count> pieces_ = detail::pieces_of<piece_count>(parsed_, text_.ptr());
  static constexpr detail::Array<ArgSpec, (has_specs ? placeholder_count : 0)> specs_ =
      detail::prefix_of<ArgSpec, (has_specs ? placeholder_count : 0)>(parsed_.specs);
  static constexpr detail::Array<detail::Entry, entry_count> entries_ =
      detail::prefix_of<detail::Entry, entry_count>(parsed_.entries);

  panic::Location loc_;
};

namespace detail {
template <FixedString S>
inline constexpr FormatString<S> format_string_object{};

// A malformed string fails exactly one of these. They stand apart from the
// format string type, which stays whole (with an empty record), so the
// code built from it reports nothing more.
template <FixedString S>
constexpr void report_parse_error() {
  constexpr ParseError error = parsed<S>.error;
  static_assert(error != ParseError::UnmatchedOpenBrace, "format string error: '{' without its '}'");
  static_assert(error != ParseError::UnmatchedCloseBrace,
                "format string error: a single '}' in text (a brace is written '}}')");
  static_assert(error != ParseError::InvalidPlaceholder, "format string error: unexpected character in a placeholder");
  static_assert(error != ParseError::UnknownTrait,
                "format string error: unknown trait (known: ?, x?, X?, x, X, o, b, e, E, p)");
  static_assert(error != ParseError::NamedArguments,
                "format string error: named arguments are not supported (use an index such as {0})");
  static_assert(error != ParseError::InvalidPrecision,
                "format string error: '.' must be followed by a number, a number and '$', or '*'");
  static_assert(error != ParseError::NumberTooLarge, "format string error: an index or count does not fit usize");
  static_assert(error != ParseError::InvalidUtf8, "format string error: the text is not valid UTF-8");
}
}  // namespace detail

inline namespace literals {

// "..."_f: the compiled format string. Constexpr rather than consteval:
// clang++ 14 emits a call to a consteval literal operator used in a
// template and never defines it. The parsing does not depend on it: the
// record is a constexpr variable, computed during compilation wherever the
// operator is called.
template <FixedString S>
VORN_INLINE constexpr const FormatString<S>& operator""_f() {
  detail::report_parse_error<S>();
  return detail::format_string_object<S>;
}

}  // namespace literals

}  // namespace vesh::fmt

namespace vesh {
inline namespace literals {
using vesh::fmt::literals::operator""_f;
}  // namespace literals
}  // namespace vesh
