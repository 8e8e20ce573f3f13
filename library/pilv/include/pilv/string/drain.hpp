// `pilv::string::Drain`: the characters of a byte range of a String, handed
// out one by one; the range leaves the string when the Drain is dropped.
//
//   pilv::String s("héllo");
//   for (char32_t c : s.drain(1, 3)) ...   // 'é'
//   // s == "hllo"
//
// The string stays as it was while the Drain lives (the Drain reads from
// it), so `as_str()` can show what is not yet handed out. On drop the bytes
// after the range move down over it, provided the range still lies within
// the string.
#pragma once

#include <utility>

#include "pilv/string.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"
#include "vesh/str_/chars.hpp"
#include "vesh/str_/detail/range_for.hpp"

namespace pilv::string {

class Drain : public vesh::str_::detail::RangeFor<Drain, char32_t> {
 public:
  Drain(Drain&& other) noexcept
      : string_(std::exchange(other.string_, nullptr)), start_(other.start_), end_(other.end_), iter_(other.iter_) {}
  Drain(const Drain&) = delete;
  Drain& operator=(const Drain&) = delete;
  Drain& operator=(Drain&&) = delete;
  ~Drain() {
    if (string_ == nullptr) return;
    usize len = string_->len();
    if (start_ <= end_ && end_ <= len) {
      u8* base = string_->vec_.as_mut_ptr();
      if (end_ != len) std::memmove(base + start_, base + end_, len - end_);
      string_->vec_.set_len(len - (end_ - start_));
    }
  }

  vesh::Option<char32_t> next() { return iter_.next(); }
  vesh::Option<char32_t> next_back() { return iter_.next_back(); }
  // The text not yet handed out; not of a temporary Drain, whose text
  // leaves the string with it.
  vesh::str as_str() const& { return iter_.as_str(); }
  vesh::str as_str() const&& = delete;
  // At least one character per 4 bytes left, at most one per byte.
  std::pair<usize, vesh::Option<usize>> size_hint() const {
    usize bytes = iter_.as_str().len();
    return {(bytes + 3) / 4, bytes};
  }

  // "Drain(\"llo\")": the text not yet handed out.
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.debug_tuple("Drain").field(as_str()).finish(); }

 private:
  friend class String;
  Drain(String* string, usize start, usize end)
      : string_(string),
        start_(start),
        end_(end),
        iter_(vesh::str::from_utf8_unchecked(string->vec_.as_ptr() + start, end - start)) {}

  String* string_;
  usize start_;
  usize end_;
  vesh::str_::Chars iter_;
};

inline Drain String::drain(usize start, usize end, Location loc) & {
  if (VORN_UNLIKELY(start > end)) vesh::slice::index::slice_index_order_fail(start, end, loc);
  if (VORN_UNLIKELY(end > len())) vesh::slice::index::slice_end_index_len_fail(end, len(), loc);
  if (VORN_UNLIKELY(!is_char_boundary(start)))
    vesh::panicking::panic("assertion failed: self.is_char_boundary(start)", loc);
  if (VORN_UNLIKELY(!is_char_boundary(end))) vesh::panicking::panic("assertion failed: self.is_char_boundary(end)", loc);
  return Drain(this, start, end);
}
inline Drain String::drain_from(usize start, Location loc) & { return drain(start, len(), loc); }
inline Drain String::drain_to(usize end, Location loc) & { return drain(0, end, loc); }
inline Drain String::drain() & { return drain(0, len()); }

}  // namespace pilv::string
