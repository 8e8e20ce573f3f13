// `Formatter`: the options of one placeholder and the sink it writes to.
//
// A formatting function receives a Formatter and ends in one of its padding
// operations or in a plain `write_str`:
//
//   vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad("text"); }
//
// `pad` applies precision (maximum characters), width, fill and alignment to
// text; `pad_integral` applies sign, prefix, width and zero padding to digits;
// `pad_formatted_parts` writes number text produced as parts; `pad_lossy`
// pads bytes that may not be UTF-8.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/write.hpp"
#include "vesh/num/flt2dec/formatted.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace vesh::fmt {

namespace builders {
class DebugStruct;
class DebugTuple;
class DebugList;
class DebugSet;
class DebugMap;
}  // namespace builders

// The public alignment value.
enum class Alignment : u8 { Left, Right, Center };

class VORN_EXPORT Formatter {
 public:
  // A formatter with the defaults: no flags, fill ' ', alignment
  // unspecified, no width, no precision.
  explicit Formatter(WriteRef buf)
      : flags_(0),
        fill_(U' '),
        align_(rt::Alignment::Unknown),
        has_width_(false),
        has_precision_(false),
        width_(0),
        precision_(0),
        buf_(buf) {}

  VORN_INLINE Result pad(str s) {
    // Most placeholders set neither option: the text goes straight out.
    if (VORN_LIKELY(!has_width_ && !has_precision_)) return buf_.write_str(s);
    return pad_with_options(s);
  }
  VORN_INLINE Result pad_integral(bool is_nonnegative, str prefix, str digits) {
    // Without a width nothing is counted: sign, prefix and digits go
    // straight out, and the call folds into the formatting function.
    if (VORN_LIKELY(!has_width_)) {
      WriteRef out = buf_;
      if (write_sign_and_prefix(out, sign_of(is_nonnegative), prefix).is_err()) return Err(Error{});
      return out.write_str(digits);
    }
    // Options known where this is inlined (a placeholder compiled into its
    // caller) fold the padding into a few stores; otherwise it is a call.
    if (VORN_IS_CONSTANT(width_) && VORN_IS_CONSTANT(flags_) && VORN_IS_CONSTANT(align_) && VORN_IS_CONSTANT(fill_))
      return pad_integral_padded(is_nonnegative, prefix, digits);
    return pad_integral_with_width(is_nonnegative, prefix, digits);
  }
  // `pad` for bytes of outside origin (C strings, std strings, paths),
  // which are never trusted to be UTF-8: each broken sequence shows, and
  // counts toward width and precision, as one U+FFFD.
  Result pad_lossy(Slice<const u8> bytes);
  Result pad_formatted_parts(const ::vesh::num::flt2dec::Formatted& formatted);
  Result write_formatted_parts(const ::vesh::num::flt2dec::Formatted& formatted);

  // Straight to the sink, without padding.
  VORN_INLINE Result write_str(str s) { return buf_.write_str(s); }
  VORN_INLINE Result write_char(char32_t c) { return buf_.write_char(c); }
  // Runs the driver on this formatter's sink with fresh options.
  Result write_fmt(const Arguments& args) { return vesh::fmt::write(buf_, args); }

  u32 flags() const { return flags_; }
  char32_t fill() const { return fill_; }
  Option<Alignment> align() const {
    switch (align_) {
      case rt::Alignment::Left:
        return Alignment::Left;
      case rt::Alignment::Right:
        return Alignment::Right;
      case rt::Alignment::Center:
        return Alignment::Center;
      case rt::Alignment::Unknown:
        break;
    }
    return None;
  }
  Option<usize> width() const {
    if (has_width_) return width_;
    return None;
  }
  Option<usize> precision() const {
    if (has_precision_) return precision_;
    return None;
  }
  bool sign_plus() const { return (flags_ & SIGN_PLUS) != 0; }
  bool sign_minus() const { return (flags_ & SIGN_MINUS) != 0; }
  bool alternate() const { return (flags_ & ALTERNATE) != 0; }
  bool sign_aware_zero_pad() const { return (flags_ & SIGN_AWARE_ZERO_PAD) != 0; }
  bool debug_lower_hex() const { return (flags_ & DEBUG_LOWER_HEX) != 0; }
  bool debug_upper_hex() const { return (flags_ & DEBUG_UPPER_HEX) != 0; }

  // Option changes for formatting functions that adjust an option for a
  // nested write; they restore what they change.
  void set_flags(u32 flags) { flags_ = flags; }
  void set_fill(char32_t fill) { fill_ = fill; }
  void set_raw_align(rt::Alignment align) { align_ = align; }
  rt::Alignment raw_align() const { return align_; }
  void set_width(Option<usize> width) {
    has_width_ = width.is_some();
    width_ = width.is_some() ? *width : 0;
  }
  void set_precision(Option<usize> precision) {
    has_precision_ = precision.is_some();
    precision_ = precision.is_some() ? *precision : 0;
  }

  // How a placeholder's record sets the options: every one of the five is
  // overwritten. `count_arg(k)` is the count carried by argument k (None
  // when it carries none). The driver and the format strings compiled to
  // inline code both go through here, so they cannot disagree.
  template <class CountArg>
  VORN_INLINE void set_options(const ArgSpec& spec, CountArg&& count_arg) {
    fill_ = spec.fill;
    align_ = spec.align;
    flags_ = spec.flags;
    set_count(spec.width, count_arg, has_width_, width_);
    set_count(spec.precision, count_arg, has_precision_, precision_);
  }

  // The sink this formatter writes to.
  WriteRef buf() const { return buf_; }
  // A formatter with the same options that writes to `buf`.
  Formatter wrap_buf(WriteRef buf) const {
    Formatter f(buf);
    f.flags_ = flags_;
    f.fill_ = fill_;
    f.align_ = align_;
    f.has_width_ = has_width_;
    f.has_precision_ = has_precision_;
    f.width_ = width_;
    f.precision_ = precision_;
    return f;
  }

  // The structured Debug builders (vesh/fmt/builders.hpp).
  builders::DebugStruct debug_struct(str name);
  builders::DebugTuple debug_tuple(str name);
  builders::DebugList debug_list();
  builders::DebugSet debug_set();
  builders::DebugMap debug_map();

 private:
  friend Result write(WriteRef output, const Arguments& args);

  // The operations below take the sink as `out`, read once from `buf_` by
  // their caller: a load of the sink after a call into it could not be
  // folded to the constant it is where a format string was compiled into
  // its caller, and its calls would stay indirect.

  // Where padding goes: the fill count to write after the text.
  struct PostPadding {
    char32_t fill;
    usize padding;
    VORN_INLINE Result write(WriteRef out) const {
      for (usize i = 0; i < padding; ++i)
        if (out.write_char(fill).is_err()) return Err(Error{});
      return Ok();
    }
  };

  // The padding step: writes the fill before the text and leaves the count
  // after it in `post`.
  VORN_INLINE Result padding(WriteRef out, usize padding, rt::Alignment default_align, PostPadding& post) {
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
    char32_t fill = fill_;
    for (usize i = 0; i < pre; ++i)
      if (out.write_char(fill).is_err()) return Err(Error{});
    post = PostPadding{fill, after};
    return Ok();
  }

  // Characters of UTF-8 text: the bytes that are not continuation bytes
  // (0x80 to 0xBF), counted a word at a time.
  VORN_INLINE static usize char_count(str s) {
    const u8* p = s.as_ptr();
    usize n = s.len();
    usize count = 0;
    usize i = 0;
    if (n >= 4) {
      constexpr u64 LSB = 0x0101010101010101ull;
      for (; i + 8 <= n; i += 8) {
        u64 word;
        __builtin_memcpy(&word, p + i, 8);
        // A byte is a continuation byte when bit 7 is set and bit 6 is clear.
        u64 continuation = word & ~(word << 1) & (LSB << 7);
        count += 8 - static_cast<usize>(__builtin_popcountll(continuation));
      }
    }
    for (; i < n; ++i)
      if ((p[i] & 0xC0) != 0x80) ++count;
    return count;
  }

  Result pad_with_options(str s);
  Result pad_integral_with_width(bool is_nonnegative, str prefix, str digits);

  // The sign pad_integral writes: '-' for a negative value, '+' for
  // another under sign_plus, else none (0).
  VORN_INLINE char32_t sign_of(bool is_nonnegative) const {
    if (!is_nonnegative) return U'-';
    return sign_plus() ? U'+' : 0;
  }
  // The sign, then the prefix under `alternate`.
  VORN_INLINE Result write_sign_and_prefix(WriteRef out, char32_t sign, str prefix) {
    bool with_prefix = alternate() && !prefix.is_empty();
    if (sign != 0 && out.write_char(sign).is_err()) return Err(Error{});
    if (with_prefix) return out.write_str(prefix);
    return Ok();
  }

  // pad_integral with a width set.
  VORN_INLINE Result pad_integral_padded(bool is_nonnegative, str prefix, str digits) {
    WriteRef out = buf_;
    char32_t sign = sign_of(is_nonnegative);
    usize width_needed = digits.len() + (sign != 0 ? 1 : 0);
    if (alternate()) width_needed += char_count(prefix);

    if (width_needed >= width_) {
      if (write_sign_and_prefix(out, sign, prefix).is_err()) return Err(Error{});
      return out.write_str(digits);
    }
    usize surplus = width_ - width_needed;
    PostPadding post{};
    if (sign_aware_zero_pad()) {
      char32_t old_fill = fill_;
      rt::Alignment old_align = align_;
      fill_ = U'0';
      align_ = rt::Alignment::Right;
      if (write_sign_and_prefix(out, sign, prefix).is_err()) return Err(Error{});
      if (padding(out, surplus, rt::Alignment::Right, post).is_err()) return Err(Error{});
      if (out.write_str(digits).is_err()) return Err(Error{});
      if (post.write(out).is_err()) return Err(Error{});
      fill_ = old_fill;
      align_ = old_align;
      return Ok();
    }
    if (padding(out, surplus, rt::Alignment::Right, post).is_err()) return Err(Error{});
    if (write_sign_and_prefix(out, sign, prefix).is_err()) return Err(Error{});
    if (out.write_str(digits).is_err()) return Err(Error{});
    return post.write(out);
  }

  template <class CountArg>
  VORN_INLINE static void set_count(SpecCount count, CountArg& count_arg, bool& has, usize& value) {
    switch (count.tag) {
      case SpecCount::Tag::Is:
        has = true;
        value = count.value;
        return;
      case SpecCount::Tag::Param: {
        Option<usize> n = count_arg(count.value);
        has = n.is_some();
        value = n.is_some() ? *n : 0;
        return;
      }
      case SpecCount::Tag::Implied:
        break;
    }
    has = false;
    value = 0;
  }

  // The options are plain fields rather than options, so that a fresh
  // formatter is a few stores; the small ones share one word.
  u32 flags_;
  char32_t fill_;
  rt::Alignment align_;
  bool has_width_;
  bool has_precision_;
  usize width_;
  usize precision_;
  WriteRef buf_;
};

}  // namespace vesh::fmt

// The traits, their implementations and the builders, so that a formatting
// function can call `f.debug_struct(...)` with this header alone.
#include "vesh/fmt/traits.hpp"
