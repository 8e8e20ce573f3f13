// Lossy decoding: arbitrary bytes as runs of valid text, each followed by
// the broken sequence (0 to 3 bytes) that ended it.
//
//   auto lossy = vesh::str_::lossy::Utf8Lossy::from_bytes(bytes);  // 61 FF 62
//   for (auto chunk : lossy.chunks()) { chunk.valid; chunk.broken; }
//   // ("a", [FF]), ("b", [])
//   // Display writes "a\u{FFFD}b": every broken run becomes U+FFFD.
//
// Chunks borrow the input; only Display produces text.
#pragma once

#include <initializer_list>

#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/detail/range_for.hpp"
#include "vesh/str_/fmt_decl.hpp"

namespace vesh::str_::lossy {

struct Utf8LossyChunk {
  // Valid text...
  str valid;
  // ...and the broken sequence right after it; empty only in the last chunk.
  Slice<const u8> broken;

  // "Utf8LossyChunk { valid: \"a\", broken: [255] }".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;
  friend bool operator==(const Utf8LossyChunk& a, const Utf8LossyChunk& b) {
    return a.valid == b.valid && a.broken == b.broken;
  }
};

class VORN_EXPORT Utf8LossyChunksIter : public detail::RangeFor<Utf8LossyChunksIter, Utf8LossyChunk> {
 public:
  explicit Utf8LossyChunksIter(Slice<const u8> source) : source_(source) {}
  Option<Utf8LossyChunk> next();

 private:
  Slice<const u8> source_;
};

class VORN_EXPORT Utf8Lossy {
 public:
  static Utf8Lossy from_bytes(Slice<const u8> bytes) { return Utf8Lossy(bytes); }
  // The view would outlive a braced list.
  static Utf8Lossy from_bytes(std::initializer_list<u8> bytes) = delete;
  static Utf8Lossy from_str(str s) { return Utf8Lossy(Slice<const u8>(s.as_ptr(), s.len())); }

  Utf8LossyChunksIter chunks() const { return Utf8LossyChunksIter(bytes_); }
  Slice<const u8> bytes() const { return bytes_; }

  // The valid runs, each broken run as U+FFFD. Text that is valid as a
  // whole is padded like any string; otherwise no padding applies.
  fmt::Result display(fmt::Formatter& f) const;
  // Quoted like text, with each broken byte as "\xNN".
  fmt::Result debug(fmt::Formatter& f) const;

 private:
  explicit Utf8Lossy(Slice<const u8> bytes) : bytes_(bytes) {}
  Slice<const u8> bytes_;
};

}  // namespace vesh::str_::lossy
