// `SeekFrom`: where a seek counts from.
//
//   stream.seek(nusk::io::SeekFrom::Start(0));     // the beginning
//   stream.seek(nusk::io::SeekFrom::End(-4));      // four bytes before the end
//   stream.seek(nusk::io::SeekFrom::Current(8));   // eight bytes on
//   format("{:?}"_f, SeekFrom::End(-4));           // "End(-4)"
#pragma once

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/primitives.hpp"

namespace nusk::io {

class SeekFrom {
 public:
  enum class Tag : vesh::u8 { Start, End, Current };

  static constexpr SeekFrom Start(vesh::u64 offset) { return SeekFrom(Tag::Start, offset); }
  static constexpr SeekFrom End(vesh::i64 offset) { return SeekFrom(Tag::End, static_cast<vesh::u64>(offset)); }
  static constexpr SeekFrom Current(vesh::i64 offset) {
    return SeekFrom(Tag::Current, static_cast<vesh::u64>(offset));
  }

  constexpr Tag tag() const { return tag_; }
  // The offset of Start.
  constexpr vesh::u64 start_offset() const { return bits_; }
  // The offset of End and Current.
  constexpr vesh::i64 offset() const { return static_cast<vesh::i64>(bits_); }

  friend constexpr bool operator==(SeekFrom a, SeekFrom b) { return a.tag_ == b.tag_ && a.bits_ == b.bits_; }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    switch (tag_) {
      case Tag::Start:
        return f.debug_tuple("Start").field(start_offset()).finish();
      case Tag::End:
        return f.debug_tuple("End").field(offset()).finish();
      case Tag::Current:
        break;
    }
    return f.debug_tuple("Current").field(offset()).finish();
  }

 private:
  constexpr SeekFrom(Tag tag, vesh::u64 bits) : tag_(tag), bits_(bits) {}

  Tag tag_;
  vesh::u64 bits_;
};

}  // namespace nusk::io
