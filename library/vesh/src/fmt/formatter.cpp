// The padding operations of Formatter: the only places where width, fill and
// alignment are applied.

#include "vesh/fmt/formatter.hpp"

#include <cstring>

#include "vesh/char_/encode.hpp"

namespace vesh::fmt {

namespace {

// Characters of UTF-8 text: the bytes that are not continuation bytes
// (0x80 to 0xBF), counted a word at a time.
usize char_count(str s) {
  const u8* p = s.as_ptr();
  usize n = s.len();
  usize count = 0;
  usize i = 0;
  if (n >= 4) {
    constexpr u64 LSB = 0x0101010101010101ull;
    for (; i + 8 <= n; i += 8) {
      u64 word;
      std::memcpy(&word, p + i, 8);
      // A byte is a continuation byte when bit 7 is set and bit 6 is clear.
      u64 continuation = word & ~(word << 1) & (LSB << 7);
      count += 8 - static_cast<usize>(__builtin_popcountll(continuation));
    }
  }
  for (; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) ++count;
  return count;
}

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

Result Formatter::PostPadding::write(Formatter& f) const {
  for (usize i = 0; i < padding; ++i)
    if (f.buf_.write_char(fill).is_err()) return Err(Error{});
  return Ok();
}

Result Formatter::padding(usize padding, rt::Alignment default_align, PostPadding& post) {
  rt::Alignment align = align_ == rt::Alignment::Unknown ? default_align : align_;
  usize pre = 0;
  usize after = 0;
  switch (align) {
    case rt::Alignment::Left:
      after = padding;
      break;
    // Number text has no default of its own and goes to the right.
    case rt::Alignment::Right:
    case rt::Alignment::Unknown:
      pre = padding;
      break;
    case rt::Alignment::Center:
      pre = padding / 2;
      after = (padding + 1) / 2;
      break;
  }
  for (usize i = 0; i < pre; ++i)
    if (buf_.write_char(fill_).is_err()) return Err(Error{});
  post = PostPadding{fill_, after};
  return Ok();
}

Result Formatter::pad_with_options(str s) {
  if (precision_.is_some()) {
    Option<usize> cut = cut_after_chars(s, *precision_);
    if (cut.is_some()) s = str(s.data(), *cut);
  }
  if (width_.is_none()) return buf_.write_str(s);

  usize chars = char_count(s);
  usize width = *width_;
  if (chars >= width) return buf_.write_str(s);

  PostPadding post{};
  if (padding(width - chars, rt::Alignment::Left, post).is_err()) return Err(Error{});
  if (buf_.write_str(s).is_err()) return Err(Error{});
  return post.write(*this);
}

Result Formatter::pad_integral(bool is_nonnegative, str prefix, str digits) {
  usize width_needed = digits.len();
  char32_t sign = 0;
  if (!is_nonnegative) {
    sign = U'-';
    ++width_needed;
  } else if (sign_plus()) {
    sign = U'+';
    ++width_needed;
  }
  bool with_prefix = alternate();
  if (with_prefix) width_needed += char_count(prefix);

  auto write_prefix = [&]() -> Result {
    if (sign != 0 && buf_.write_char(sign).is_err()) return Err(Error{});
    if (with_prefix && !prefix.is_empty()) return buf_.write_str(prefix);
    return Ok();
  };

  if (width_.is_none() || width_needed >= *width_) {
    if (write_prefix().is_err()) return Err(Error{});
    return buf_.write_str(digits);
  }
  usize surplus = *width_ - width_needed;
  PostPadding post{};
  if (sign_aware_zero_pad()) {
    char32_t old_fill = fill_;
    rt::Alignment old_align = align_;
    fill_ = U'0';
    align_ = rt::Alignment::Right;
    if (write_prefix().is_err()) return Err(Error{});
    if (padding(surplus, rt::Alignment::Right, post).is_err()) return Err(Error{});
    if (buf_.write_str(digits).is_err()) return Err(Error{});
    if (post.write(*this).is_err()) return Err(Error{});
    fill_ = old_fill;
    align_ = old_align;
    return Ok();
  }
  if (padding(surplus, rt::Alignment::Right, post).is_err()) return Err(Error{});
  if (write_prefix().is_err()) return Err(Error{});
  if (buf_.write_str(digits).is_err()) return Err(Error{});
  return post.write(*this);
}

Result Formatter::pad_formatted_parts(const num::flt2dec::Formatted& formatted) {
  if (width_.is_none()) return write_formatted_parts(formatted);

  usize width = *width_;
  num::flt2dec::Formatted copy = formatted;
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
    if (padding(width - len, align, post).is_err()) return Err(Error{});
    if (write_formatted_parts(copy).is_err()) return Err(Error{});
    result = post.write(*this);
  }
  fill_ = old_fill;
  align_ = old_align;
  return result;
}

Result Formatter::write_formatted_parts(const num::flt2dec::Formatted& formatted) {
  using num::flt2dec::Part;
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
