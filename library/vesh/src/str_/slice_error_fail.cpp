// The panics of failed string slicing.

#include "vesh/str_/slice_error.hpp"

#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/str.hpp"

namespace vesh::str_ {

namespace {

// The byte range of a character, shown as "start..end".
struct ByteRange {
  usize start, end;
  fmt::Result debug(fmt::Formatter& f) const {
    // Pieces and arguments alternate, piece first, so the empty piece lets the number lead: 3 and
    // 5 give 3..5.
    const str pieces[] = {"", ".."};
    const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(start), fmt::argument<fmt::Display>(end)};
    return f.write_fmt(fmt::Arguments(pieces, args));
  }
};

}  // namespace

// Call this only for a range already found invalid, since each path ends in a panic. The order of
// the checks matters: each relies on the earlier ones having ruled out their case.
void slice_error_fail(str s, usize begin, usize end, panic::Location loc) {
  constexpr usize MAX_DISPLAY_LENGTH = 256;
  // Only the messages use the shortened text; the checks below work on the full s.
  auto [truncated, s_trunc] = validations::truncate_to_char_boundary(s, MAX_DISPLAY_LENGTH);
  str ellipsis = truncated ? "[...]" : "";

  if (begin > s.len() || end > s.len()) {
    // If both are out of bounds, begin is reported: length 4 with 6..9 names 6.
    usize oob_index = begin > s.len() ? begin : end;
    const str pieces[] = {"byte index ", " is out of bounds of `", "`"};
    const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(oob_index), fmt::argument<fmt::Display>(s_trunc),
                                    fmt::argument<fmt::Display>(ellipsis)};
    panicking::panic_fmt(fmt::Arguments(pieces, args), loc);
  }

  if (begin > end) {
    const str pieces[] = {"begin <= end (", " <= ", ") when slicing `", "`"};
    const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(begin), fmt::argument<fmt::Display>(end),
                                    fmt::argument<fmt::Display>(s_trunc), fmt::argument<fmt::Display>(ellipsis)};
    panicking::panic_fmt(fmt::Arguments(pieces, args), loc);
  }

  // Both indices are now in bounds and in order, so one must lie inside a character; if begin does
  // not, end is taken without a test.
  usize index = !s.is_char_boundary(begin) ? begin : end;
  // Steps back to the character's first byte, stopping at 0 at the latest. In "aé", index 2 gives
  // char_start 1 and the range 1..3.
  usize char_start = index;
  while (!s.is_char_boundary(char_start)) --char_start;
  const u8* p = s.as_ptr() + char_start;
  char32_t ch = validations::next_code_point(p, s.as_ptr() + s.len());
  ByteRange range{char_start, char_start + char_::len_utf8(ch)};
  const str pieces[] = {"byte index ", " is not a char boundary; it is inside ", " (bytes ", ") of `", "`"};
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(index), fmt::argument<fmt::Debug>(ch),
                                  fmt::argument<fmt::Debug>(range), fmt::argument<fmt::Display>(s_trunc),
                                  fmt::argument<fmt::Display>(ellipsis)};
  panicking::panic_fmt(fmt::Arguments(pieces, args), loc);
}

}  // namespace vesh::str_
