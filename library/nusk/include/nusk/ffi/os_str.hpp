// `OsStr`: a borrowed platform string. On Linux that is any run of bytes,
// with no encoding assumed: file names, arguments and environment values
// need not be UTF-8, and the library never changes or rejects their bytes.
//
//   using nusk::ffi::OsStr;
//   OsStr name = "report.txt";                        // from text, a C string or a std::string_view
//   OsStr raw = OsStr::from_bytes(bytes);             // any bytes
//   name.to_str();                                    // Some("report.txt"); None unless UTF-8
//   name.to_string_lossy();                           // text, invalid sequences as U+FFFD
//   format("{}"_f, raw);                              // the same lossy text; never fails
//   format("{:?}"_f, raw);                            // "a\xFF\n": quoted, broken bytes in hex
//   name == "report.txt";                             // byte-wise
//
// An OsStr is a pointer and a length, copied freely; it must not outlive
// the bytes it views. The owned form is `OsString` (nusk/ffi/os_string.hpp).
#pragma once

#include <compare>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "nusk/sys_common/bytestring.hpp"
#include "pilv/borrow/cow.hpp"
#include "pilv/string.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/hash/impls.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"
#include "vesh/str_/lossy.hpp"

namespace nusk::ffi {

using vesh::u8;
using vesh::usize;

class OsString;

class OsStr {
 public:
  // The empty string.
  constexpr OsStr() : ptr_(""), len_(0) {}
  constexpr OsStr(vesh::str text) : ptr_(text.data()), len_(text.len()) {}
  // The bytes before the terminating NUL.
  constexpr OsStr(const char* text) : ptr_(text), len_(__builtin_strlen(text)) {}
  constexpr OsStr(std::string_view text) : ptr_(text.data()), len_(text.size()) {}
  // Any bytes (the Unix extension `from_bytes`).
  static OsStr from_bytes(vesh::Slice<const u8> bytes) {
    return OsStr(reinterpret_cast<const char*>(bytes.as_ptr()), bytes.len());
  }
  // The view would outlive a braced list.
  static OsStr from_bytes(std::initializer_list<u8> bytes) = delete;

  constexpr usize len() const { return len_; }
  constexpr bool is_empty() const { return len_ == 0; }
  // The bytes (the Unix extension `as_bytes`).
  vesh::Slice<const u8> as_bytes() const { return vesh::Slice<const u8>(data(), len_); }
  const u8* data() const { return reinterpret_cast<const u8*>(ptr_); }
  constexpr std::string_view as_string_view() const { return std::string_view(ptr_, len_); }

  // The bytes as text when they are UTF-8.
  vesh::Option<vesh::str> to_str() const {
    auto text = vesh::str_::from_utf8(as_bytes());
    if (text.is_err()) return vesh::None;
    return text.value_unchecked();
  }
  // The bytes as text, each invalid sequence replaced by U+FFFD; borrows
  // when they are UTF-8 already.
  pilv::Cow<vesh::str> to_string_lossy() const { return pilv::String::from_utf8_lossy(as_bytes()); }
  OsString to_os_string() const;

  constexpr bool is_ascii() const {
    for (usize i = 0; i < len_; ++i)
      if (static_cast<u8>(ptr_[i]) >= 0x80) return false;
    return true;
  }
  // Copies with the ASCII letters changed; every other byte stays.
  OsString to_ascii_lowercase() const;
  OsString to_ascii_uppercase() const;
  // Equal apart from the case of ASCII letters.
  bool eq_ignore_ascii_case(OsStr other) const {
    return vesh::str(ptr_, len_).eq_ignore_ascii_case(vesh::str(other.ptr_, other.len_));
  }

  friend bool operator==(OsStr a, OsStr b) {
    return a.len_ == b.len_ && (a.len_ == 0 || std::memcmp(a.ptr_, b.ptr_, a.len_) == 0);
  }
  // Byte-wise, as unsigned values; a prefix sorts first.
  friend std::strong_ordering operator<=>(OsStr a, OsStr b) {
    usize n = a.len_ < b.len_ ? a.len_ : b.len_;
    int c = n == 0 ? 0 : std::memcmp(a.ptr_, b.ptr_, n);
    if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.len_ <=> b.len_;
  }

  // Lossy text: padded as a string when the bytes are all UTF-8, otherwise
  // written piece by piece with U+FFFD for each invalid sequence.
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const {
    return vesh::str_::lossy::Utf8Lossy::from_bytes(as_bytes()).display(f);
  }
  // Hashes as its bytes do (a byte slice: the length, then the bytes), so
  // an OsString key is found by an OsStr.
  template <class H>
  void hash(H& state) const {
    vesh::hash::Hash<vesh::Slice<const vesh::u8>>::hash(as_bytes(), state);
  }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return sys_common::bytestring::debug_fmt_bytestring(as_bytes(), f);
  }

 private:
  constexpr OsStr(const char* ptr, usize len) : ptr_(len == 0 ? "" : ptr), len_(len) {}

  const char* ptr_;
  usize len_;
};

}  // namespace nusk::ffi

// The owned form, which the conversions above return.
#include "nusk/ffi/os_string.hpp"
