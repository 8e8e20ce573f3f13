// The padding operations of Formatter: the only places where width, fill and
// alignment are applied.

#include "vesh/fmt/formatter.hpp"

#include <cstring>

#include "vesh/char_/encode.hpp"

namespace vesh::fmt {

namespace {

// The byte length of the first `max_chars` characters of s, or None when s
// has no more than that.
Option<usize> cut_after_chars(str s, usize max_chars) {
  const u8* p = s.as_ptr();
  usize seen = 0;
  for (usize i = 0; i < s.len(); ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      if (seen == max_chars) return i;
      ++seen;
    }
  }
  return None;
}

}  // namespace

Result Formatter::pad_with_options(str s) {
  if (has_precision_) {
    Option<usize> cut = cut_after_chars(s, precision_);
    if (cut.is_some()) s = str(s.data(), *cut);
  }
  if (!has_width_) return buf_.write_str(s);

  usize chars = char_count(s);
  usize width = width_;
  if (chars >= width) return buf_.write_str(s);

  WriteRef out = buf_;
  PostPadding post{};
  if (padding(out, width - chars, rt::Alignment::Left, post).is_err()) return Err(Error{});
  if (out.write_str(s).is_err()) return Err(Error{});
  return post.write(out);
}

// The inline part of pad_integral has handled the case without a width.
Result Formatter::pad_integral_with_width(bool is_nonnegative, str prefix, str digits) {
  return pad_integral_padded(is_nonnegative, prefix, digits);
}

Result Formatter::pad_formatted_parts(const ::vesh::num::flt2dec::Formatted& formatted) {
  if (!has_width_) return write_formatted_parts(formatted);

  usize width = width_;
  ::vesh::num::flt2dec::Formatted copy = formatted;
  char32_t old_fill = fill_;
  rt::Alignment old_align = align_;
  rt::Alignment align = align_;
  if (sign_aware_zero_pad()) {
    if (buf_.write_str(copy.sign).is_err()) return Err(Error{});
    width = width > copy.sign.len() ? width - copy.sign.len() : 0;
    copy.sign = str();
    fill_ = U'0';
    align_ = rt::Alignment::Right;
    align = rt::Alignment::Right;
  }

  usize len = copy.len();
  Result result = Ok();
  if (width <= len) {
    result = write_formatted_parts(copy);
  } else {
    PostPadding post{};
    if (padding(buf_, width - len, align, post).is_err()) return Err(Error{});
    if (write_formatted_parts(copy).is_err()) return Err(Error{});
    result = post.write(buf_);
  }
  fill_ = old_fill;
  align_ = old_align;
  return result;
}

Result Formatter::write_formatted_parts(const ::vesh::num::flt2dec::Formatted& formatted) {
  using ::vesh::num::flt2dec::Part;
  if (!formatted.sign.is_empty() && buf_.write_str(formatted.sign).is_err()) return Err(Error{});
  static constexpr char ZEROES[] = "0000000000000000000000000000000000000000000000000000000000000000";
  for (const Part& part : formatted.parts) {
    switch (part.kind()) {
      case Part::Kind::Zero: {
        usize n = part.zeros();
        while (n > 64) {
          if (buf_.write_str(str(ZEROES, 64)).is_err()) return Err(Error{});
          n -= 64;
        }
        if (n > 0 && buf_.write_str(str(ZEROES, n)).is_err()) return Err(Error{});
        break;
      }
      case Part::Kind::Num: {
        u8 buf[5];
        usize len = part.len();
        u16 v = part.value();
        for (usize i = len; i > 0; --i) {
          buf[i - 1] = static_cast<u8>('0' + v % 10);
          v = static_cast<u16>(v / 10);
        }
        if (buf_.write_str(str::from_utf8_unchecked(buf, len)).is_err()) return Err(Error{});
        break;
      }
      case Part::Kind::Copy:
        if (buf_.write_str(part.text()).is_err())
          return Err(Error{});
        break;
    }
  }
  return Ok();
}

}  // namespace vesh::fmt
