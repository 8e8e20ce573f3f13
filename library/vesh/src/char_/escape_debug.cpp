// Debug of the escape and case-mapping iterators: their structure, with the
// state enumerations by variant name.

#include "vesh/char_/case_mapping.hpp"
#include "vesh/char_/escape.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

namespace vesh::char_ {

namespace {

// Debug output for the iterators, built from small adapter types that turn a state into something
// a builder can take as a field. An EscapeDefault in its Unicode state nests the EscapeUnicode
// output, and EscapeDebug and the case iterators wrap that of their inner value. The names here
// are indexed by the numeric value of EscapeUnicodeState, so their order must match the
// enumeration.
constexpr str UNICODE_STATE_NAMES[] = {"Done", "RightBrace", "Value", "LeftBrace", "Type", "Backslash"};

struct UnicodeStateName {
  EscapeUnicodeState state;
  fmt::Result debug(fmt::Formatter& f) const { return f.write_str(UNICODE_STATE_NAMES[static_cast<u8>(state)]); }
};

// The variant of an EscapeDefault with its data, as "Char('a')".
struct DefaultState {
  // A reference, not a copy: the adapter must not outlive the escape it shows.
  const EscapeDefault& escape;
  fmt::Result debug(fmt::Formatter& f) const {
    switch (escape.state) {
      case EscapeDefaultState::Done:
        return f.write_str("Done");
      case EscapeDefaultState::Char:
        return f.debug_tuple("Char").field(escape.c).finish();
      case EscapeDefaultState::Backslash:
        return f.debug_tuple("Backslash").field(escape.c).finish();
      case EscapeDefaultState::Unicode:
        return f.debug_tuple("Unicode").field(escape.unicode_state()).finish();
    }
    // Reached only if the state holds none of the four values; nothing is written then.
    return Ok();
  }
};

}  // namespace

fmt::Result EscapeUnicode::debug(fmt::Formatter& f) const {
  return f.debug_struct("EscapeUnicode")
      .field("c", c)
      .field("state", UnicodeStateName{state})
      .field("hex_digit_idx", hex_digit_idx)
      .finish();
}

fmt::Result EscapeDefault::debug(fmt::Formatter& f) const {
  return f.debug_struct("EscapeDefault").field("state", DefaultState{*this}).finish();
}

fmt::Result EscapeDebug::debug(fmt::Formatter& f) const { return f.debug_tuple("EscapeDebug").field(inner_).finish(); }

fmt::Result CaseMappingIter::debug(fmt::Formatter& f) const {
  static constexpr str NAMES[] = {"Zero", "One", "Two", "Three"};
  // The kind doubles as the number of characters held, and indexes NAMES as well.
  usize n = static_cast<usize>(kind_);
  // Written directly, as a variant without data.
  if (n == 0) return f.write_str("Zero");
  fmt::builders::DebugTuple t = f.debug_tuple(NAMES[n]);
  // Only the first n characters are shown, so two of them give "Two('S', 'S')".
  for (usize i = 0; i < n; ++i) t.field(chars_[i]);
  return t.finish();
}

fmt::Result debug_case_iterator(str name, const CaseMappingIter& inner, fmt::Formatter& f) {
  return f.debug_tuple(name).field(inner).finish();
}

}  // namespace vesh::char_
