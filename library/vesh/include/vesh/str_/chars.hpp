// Iteration over text: characters (`Chars`), characters with their byte
// positions (`CharIndices`), bytes (`Bytes`) and UTF-16 units
// (`EncodeUtf16`). All but `EncodeUtf16` also walk from the back.
//
//   for (char32_t c : vesh::str("hé").chars()) { ... }        // 'h', 'é'
//   vesh::str("hé").chars().next_back();                      // Some('é')
//   for (auto [i, c] : vesh::str("hé").char_indices()) { ... } // (0,'h'), (1,'é')
//   for (char32_t c : vesh::str("ab").chars().rev()) { ... }  // 'b', 'a'
#pragma once

#include <utility>

#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/detail/range_for.hpp"
#include "vesh/str_/validations.hpp"

namespace vesh::str_ {

class Chars : public detail::RangeFor<Chars, char32_t> {
 public:
  explicit Chars(str s) : p_(s.as_ptr()), end_(s.as_ptr() + s.len()) {}

  Option<char32_t> next() {
    if (p_ == end_) return None;
    return validations::next_code_point(p_, end_);
  }
  Option<char32_t> next_back() {
    if (p_ == end_) return None;
    return validations::next_code_point_reverse(p_, end_);
  }
  // The text not yet visited.
  str as_str() const { return str::from_utf8_unchecked(p_, static_cast<usize>(end_ - p_)); }
  detail::Rev<Chars> rev() const { return detail::Rev<Chars>(*this); }
  // Counts characters as the bytes that are not continuation bytes.
  usize count() {
    usize n = 0;
    for (; p_ != end_; ++p_) n += !validations::utf8_is_cont_byte(*p_);
    return n;
  }

 private:
  friend class CharIndices;
  const u8* p_;
  const u8* end_;
};

class CharIndices : public detail::RangeFor<CharIndices, std::pair<usize, char32_t>> {
 public:
  explicit CharIndices(str s) : front_(s.as_ptr()), chars_(s) {}

  Option<std::pair<usize, char32_t>> next() {
    usize index = static_cast<usize>(chars_.p_ - front_);
    Option<char32_t> c = chars_.next();
    if (c.is_none()) return None;
    return std::pair<usize, char32_t>(index, *c);
  }
  Option<std::pair<usize, char32_t>> next_back() {
    Option<char32_t> c = chars_.next_back();
    if (c.is_none()) return None;
    return std::pair<usize, char32_t>(static_cast<usize>(chars_.end_ - front_), *c);
  }
  str as_str() const { return chars_.as_str(); }
  detail::Rev<CharIndices> rev() const { return detail::Rev<CharIndices>(*this); }

 private:
  const u8* front_;
  Chars chars_;
};

class Bytes : public detail::RangeFor<Bytes, u8> {
 public:
  explicit Bytes(str s) : p_(s.as_ptr()), end_(s.as_ptr() + s.len()) {}
  Option<u8> next() {
    if (p_ == end_) return None;
    return *p_++;
  }
  Option<u8> next_back() {
    if (p_ == end_) return None;
    return *--end_;
  }
  usize len() const { return static_cast<usize>(end_ - p_); }
  detail::Rev<Bytes> rev() const { return detail::Rev<Bytes>(*this); }

 private:
  const u8* p_;
  const u8* end_;
};

// UTF-16 units of the text: one per character below U+10000, else a
// surrogate pair, the trailing unit held back for the following call.
class EncodeUtf16 : public detail::RangeFor<EncodeUtf16, u16> {
 public:
  explicit EncodeUtf16(str s) : chars_(s), extra_(0) {}
  Option<u16> next() {
    if (extra_ != 0) {
      u16 unit = extra_;
      extra_ = 0;
      return unit;
    }
    Option<char32_t> c = chars_.next();
    if (c.is_none()) return None;
    u32 code = static_cast<u32>(*c);
    if (code < 0x10000) return static_cast<u16>(code);
    u32 v = code - 0x10000;
    extra_ = static_cast<u16>(0xDC00 + (v & 0x3FF));
    return static_cast<u16>(0xD800 + (v >> 10));
  }

 private:
  Chars chars_;
  u16 extra_;  // 0 when no trailing surrogate is pending
};

}  // namespace vesh::str_
