// The padding operations of Formatter: the only places where width, fill and
// alignment are applied.

#include "vesh/fmt/formatter.hpp"

#include <cstring>

#include "vesh/char_/encode.hpp"
#include "vesh/str_/lossy.hpp"
#include "vesh/str_/validations.hpp"

namespace vesh::fmt {

namespace {

// The byte length of the first `max_chars` characters of s, or None when s
// has no more than that.
Option<usize> cut_after_chars(str s, usize max_chars) {
  const u8* p = s.as_ptr();
  usize seen = 0;
  for (usize i = 0; i < s.len(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so only the other bytes count as starts.
    if ((p[i] & 0xC0) != 0x80) {
      // Returning at the start of the next character keeps a sequence from being split: "aéb" with
      // a limit of 2 has starts at 0, 1 and 3 and is cut at 3. Text of exactly 2 characters runs
      // out of bytes first and gives None.
      if (seen == max_chars) return i;
      ++seen;
    }
  }
  return None;
}

}  // namespace

// Precision cuts the text before width is measured, and both count characters, not bytes. With
// precision 3 and width 5, "abcdef" becomes "abc" and 2 fill characters.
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
  // The fill that belongs after the text is kept here, so it has to be written last.
  PostPadding post{};
  if (padding(out, width - chars, rt::Alignment::Left, post).is_err()) return Err(Error{});
  if (out.write_str(s).is_err()) return Err(Error{});
  return post.write(out);
}

Result Formatter::pad_lossy(Slice<const u8> bytes) {
  // Most such text is valid, and the validation skips ASCII a word at a time.
  if (str_::validations::run_utf8_validation(bytes).is_ok())
    return pad(str::from_utf8_unchecked(bytes.as_ptr(), bytes.len()));

  // Walks the text as shown, each broken sequence one U+FFFD, up to `limit`
  // characters; `each(valid_part)` and `replacement()` see it in order and
  // the walk stops at their first error.
  auto walk = [&](usize limit, auto&& each, auto&& replacement) -> Result {
    str_::lossy::Utf8LossyChunksIter chunks(bytes);
    while (auto chunk = chunks.next()) {
      str valid = chunk->valid;
      usize n = char_count(valid);
      // Equality stops here too, so a replacement that would be character limit + 1 is not
      // written. Past this test n < limit, which leaves at least 1 after the subtraction and keeps
      // the decrement below from wrapping, even for a precision of 0.
      if (n >= limit) {
        Option<usize> cut = cut_after_chars(valid, limit);
        return each(cut.is_some() ? str(valid.data(), *cut) : valid, limit);
      }
      if (each(valid, n).is_err()) return Err(Error{});
      limit -= n;
      // Nothing broken follows this valid part, so no replacement character is due.
      if (chunk->broken.is_empty()) continue;
      if (replacement().is_err()) return Err(Error{});
      if (--limit == 0) return Ok();
    }
    return Ok();
  };
  const usize limit = has_precision_ ? precision_ : USIZE_MAX;
  WriteRef out = buf_;
  auto write = [&] {
    return walk(
        limit, [&](str part, usize) { return out.write_str(part); }, [&] { return out.write_char(U'\uFFFD'); });
  };
  if (!has_width_) return write();

  // Fill may come before the text, so a first pass counts the characters without writing any. It
  // uses the same limit as the writing pass, so the two agree on the length.
  usize chars = 0;
  (void)walk(
      limit,
      [&](str, usize n) -> Result {
        chars += n;
        return Ok();
      },
      [&]() -> Result {
        ++chars;
        return Ok();
      });
  if (chars >= width_) return write();
  PostPadding post{};
  if (padding(out, width_ - chars, rt::Alignment::Left, post).is_err()) return Err(Error{});
  if (write().is_err()) return Err(Error{});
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
  // Zero padding below overrides the fill and alignment members, so their old values are kept for
  // the end.
  char32_t old_fill = fill_;
  rt::Alignment old_align = align_;
  rt::Alignment align = align_;
  // The sign goes out before the zeros, so they land between it and the digits: "-1.5" in width 8
  // writes "-", leaves width 7 for "1.5" and gives "-00001.5".
  if (sign_aware_zero_pad()) {
    if (buf_.write_str(copy.sign).is_err()) return Err(Error{});
    // A width smaller than the sign becomes 0 instead of wrapping around.
    width = width > copy.sign.len() ? width - copy.sign.len() : 0;
    // Already written, the sign must not count in the length or be written again with the parts.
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
        // Long runs go out in blocks of 64 and leave 1 to 64 zeros for the last write: 150 is
        // written as 64, 64 and 22. A run of 0 writes nothing.
        while (n > 64) {
          if (buf_.write_str(str(ZEROES, 64)).is_err()) return Err(Error{});
          n -= 64;
        }
        if (n > 0 && buf_.write_str(str(ZEROES, n)).is_err()) return Err(Error{});
        break;
      }
      case Part::Kind::Num: {
        // The largest u16, 65535, has five digits.
        u8 buf[5];
        usize len = part.len();
        u16 v = part.value();
        // Division yields the lowest digit first, so the buffer is filled from its end.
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
