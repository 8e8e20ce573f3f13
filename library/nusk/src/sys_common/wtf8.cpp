// Display, Debug and slicing of generalised UTF-8.

#include "nusk/sys_common/wtf8.hpp"

#include "vesh/char_/escape.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/panicking.hpp"
#include "vesh/panicking/panic_format.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/validations.hpp"

namespace nusk::sys_common::wtf8 {

using namespace vesh::literals;

namespace {

// The position of the next encoded surrogate at or after `from`: 0xED
// followed by a byte above 0x9F.
vesh::Option<usize> next_surrogate(vesh::Slice<const u8> b, usize from) {
  // The bound i + 2 < len admits only positions where a full three-byte sequence fits, so a
  // shorter tail never matches. ED followed by 80 to 9F encodes U+D000 to U+D7FF, which are
  // ordinary characters and are passed over.
  for (usize i = from; i + 2 < b.len(); ++i) {
    if (b.as_ptr()[i] == 0xED && b.as_ptr()[i + 1] > 0x9F) return i;
  }
  return vesh::None;
}

// ED A0 80 gives 0xD000 | (0x20 << 6) | 0 = 0xD800. The caller must have found a surrogate at p,
// since three bytes are assumed here.
u32 surrogate_at(const u8* p) { return 0xD000u | (u32{p[1] & 0x3Fu} << 6) | u32{p[2] & 0x3Fu}; }

// Unchecked, so callers must pass ranges cut around the surrogates; what remains between them is
// plain UTF-8.
vesh::str text(vesh::Slice<const u8> b, usize from, usize to) {
  return vesh::str::from_utf8_unchecked(b.as_ptr() + from, to - from);
}

vesh::fmt::Result write_escaped(vesh::str s, vesh::fmt::Formatter& f) {
  const u8* p = s.as_ptr();
  const u8* end = p + s.len();
  while (p < end) {
    char32_t c = vesh::str_::validations::next_code_point(p, end);
    VORN_TRY(vesh::char_::write_remaining(vesh::char_::escape_debug(c), f));
  }
  return vesh::Ok();
}

}  // namespace

Wtf8 Wtf8::slice(usize begin, usize end, vesh::panic::Location loc) const {
  if (VORN_LIKELY(begin <= end && is_code_point_boundary(begin) && is_code_point_boundary(end)))
    return Wtf8(ptr_ + begin, end - begin);
  // A reversed range gets its own message, even when both offsets are boundaries.
  if (begin > end) vesh::panicking::panic("assertion failed: begin <= end", loc);
  const vesh::str pieces[] = {"index ", " and/or ", " in `", "` do not lie on character boundary"};
  const vesh::fmt::ArgumentV1 args[] = {vesh::fmt::argument<vesh::fmt::Display>(begin),
                                        vesh::fmt::argument<vesh::fmt::Display>(end),
                                        vesh::fmt::argument<vesh::fmt::Display>(*this)};
  vesh::panicking::panic_fmt(vesh::fmt::Arguments(pieces, args), loc);
}

vesh::fmt::Result Wtf8::display(vesh::fmt::Formatter& f) const {
  vesh::Slice<const u8> b = as_bytes();
  usize pos = 0;
  for (;;) {
    vesh::Option<usize> s = next_surrogate(b, pos);
    if (s.is_none()) break;
    VORN_TRY(f.write_str(text(b, pos, *s)));
    VORN_TRY(f.write_char(U'\uFFFD'));
    // An encoded surrogate takes three bytes. For "a", ED A0 80, "b" the search finds 1, writes
    // "a" and U+FFFD, then goes on at 4 with "b" as the tail.
    pos = *s + 3;
  }
  // Text without surrogates is padded like any string.
  if (pos == 0) return f.pad(text(b, 0, b.len()));
  return f.write_str(text(b, pos, b.len()));
}

vesh::fmt::Result Wtf8::debug(vesh::fmt::Formatter& f) const {
  vesh::Slice<const u8> b = as_bytes();
  VORN_TRY(f.write_char(U'"'));
  usize pos = 0;
  for (;;) {
    vesh::Option<usize> s = next_surrogate(b, pos);
    if (s.is_none()) break;
    VORN_TRY(write_escaped(text(b, pos, *s), f));
    VORN_TRY(vesh::fmt::write(f, "\\u{{{:x}}}"_f, surrogate_at(b.as_ptr() + *s)));
    pos = *s + 3;
  }
  VORN_TRY(write_escaped(text(b, pos, b.len()), f));
  return f.write_char(U'"');
}

}  // namespace nusk::sys_common::wtf8
