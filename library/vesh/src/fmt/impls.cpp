// Display and Debug of characters and text, and the pointer format.

#include "vesh/fmt/impls.hpp"

#include "vesh/char_/convert.hpp"
#include "vesh/char_/encode.hpp"
#include "vesh/fmt/num/digits.hpp"

namespace vesh::fmt {

Result display_char(char32_t c, Formatter& f) {
  // Surrogates and values above U+10FFFF have no valid UTF-8 form, and the unchecked string below
  // relies on valid bytes.
  if (!char_::convert::is_scalar_value(static_cast<u32>(c))) c = U'\uFFFD';
  // Precision matters even for one character, since a precision of 0 removes it.
  if (f.width().is_none() && f.precision().is_none()) return f.write_char(c);
  u8 buf[4];
  usize n = char_::encode_utf8_raw(c, buf);
  return f.pad(str::from_utf8_unchecked(buf, n));
}

Result pointer_fmt_inner(usize address, Formatter& f) {
  Option<usize> old_width = f.width();
  u32 old_flags = f.flags();
  if (f.alternate()) {
    f.set_flags(f.flags() | SIGN_AWARE_ZERO_PAD);
    // 18 is "0x" plus the 16 hexadecimal digits of a 64-bit address; a width already set wins.
    if (f.width().is_none()) f.set_width(usize{18});
  }
  // Set only after the test above, which must see the caller's own flag.
  f.set_flags(f.flags() | ALTERNATE);

  char buf[num::digits::HEX_MAX_64];
  char* end = buf + sizeof buf;
  char* start = num::digits::hex(u64{address}, end, 'a');
  Result result = f.pad_integral(true, "0x", str(start, static_cast<usize>(end - start)));

  // The result is held until here so that width and flags are put back even when the write failed.
  f.set_width(old_width);
  f.set_flags(old_flags);
  return result;
}

}  // namespace vesh::fmt
