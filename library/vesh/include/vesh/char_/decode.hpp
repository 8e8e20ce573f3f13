// UTF-16 decoding: characters from an iterator of 16-bit units, with each
// unpaired surrogate reported as an error item.
//
//   const u16 units[] = {0xD83D, 0xDE00, 0xD83D, 0x0041};
//   for (auto r : vesh::char_::decode_utf16(vesh::Slice<const u16>(units))) {
//     // Ok(U'\U0001F600'), Err(unpaired d83d), Ok(U'A')
//   }
//
// The inner iterator is anything with `Option<u16> next()`; a `Slice<const
// u16>` is walked directly.
#pragma once

#include <utility>

#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"
#include "vesh/str_/detail/range_for.hpp"
#include "vesh/str_/fmt_decl.hpp"

namespace vesh::char_::decode {

class VORN_EXPORT DecodeUtf16Error {
 public:
  explicit constexpr DecodeUtf16Error(u16 code) : code_(code) {}
  // The surrogate that has no partner.
  constexpr u16 unpaired_surrogate() const { return code_; }

  // "unpaired surrogate found: d83d", padded.
  fmt::Result display(fmt::Formatter& f) const;
  // "DecodeUtf16Error { code: 55357 }".
  fmt::Result debug(fmt::Formatter& f) const;
  static constexpr str description() { return "unpaired surrogate found"; }

  friend constexpr bool operator==(DecodeUtf16Error a, DecodeUtf16Error b) { return a.code_ == b.code_; }

 private:
  u16 code_;
};

// Units from a slice, as an iterator.
class Utf16Units {
 public:
  explicit Utf16Units(Slice<const u16> units) : p_(units.as_ptr()), end_(units.as_ptr() + units.len()) {}
  Option<u16> next() {
    if (p_ == end_) return None;
    return *p_++;
  }

 private:
  const u16* p_;
  const u16* end_;
};

template <class I>
class DecodeUtf16
    : public str_::detail::RangeFor<DecodeUtf16<I>, Result<char32_t, DecodeUtf16Error>> {
 public:
  using Item = Result<char32_t, DecodeUtf16Error>;

  explicit DecodeUtf16(I iter) : iter_(std::move(iter)), buf_() {}

  Option<Item> next() {
    Option<u16> first = buf_.is_some() ? buf_.take() : iter_.next();
    if (first.is_none()) return None;
    u16 u = *first;
    if (u < 0xD800 || u > 0xDFFF) return Item(Ok(char32_t(u)));
    if (u >= 0xDC00) return Item(Err(DecodeUtf16Error(u)));
    Option<u16> second = iter_.next();
    if (second.is_none()) return Item(Err(DecodeUtf16Error(u)));
    u16 u2 = *second;
    if (u2 < 0xDC00 || u2 > 0xDFFF) {
      // Not a partner: decoded on its own by the next call.
      buf_ = second;
      return Item(Err(DecodeUtf16Error(u)));
    }
    u32 c = ((u32(u - 0xD800) << 10) | u32(u2 - 0xDC00)) + 0x10000;
    return Item(Ok(char32_t(c)));
  }

 private:
  I iter_;
  Option<u16> buf_;  // a unit read ahead and pushed back
};

template <class I>
DecodeUtf16<I> decode_utf16(I iter) {
  return DecodeUtf16<I>(std::move(iter));
}
inline DecodeUtf16<Utf16Units> decode_utf16(Slice<const u16> units) {
  return DecodeUtf16<Utf16Units>(Utf16Units(units));
}

}  // namespace vesh::char_::decode

namespace vesh::char_ {
using decode::decode_utf16;
using decode::DecodeUtf16;
using decode::DecodeUtf16Error;
}  // namespace vesh::char_
