// The edits of String that take a byte index, and their boundary panics.

#include "pilv/string.hpp"

#include <cstring>

#include "vesh/panicking.hpp"
#include "vesh/str_/slice_error.hpp"
#include "vesh/str_/validations.hpp"

namespace pilv::string {

// Edits UTF-8 text in place inside the byte vector `vec_`, taking byte offsets that must fall on
// character boundaries so the contents stay valid UTF-8. Both inserting methods check the index
// first and then share one helper, which opens a gap and relies on them for the boundary and for
// source bytes that lie outside this string's block. Removing a character decodes it to learn its
// width, then shortens the length.
void String::insert_bytes(usize idx, const u8* bytes, usize n) {
  usize len = vec_.len();
  vec_.reserve(n);
  // Fetched after the reserve, which may move the block.
  u8* base = vec_.as_mut_ptr();
  std::memmove(base + idx + n, base + idx, len - idx);
  std::memcpy(base + idx, bytes, n);
  vec_.set_len(len + n);
}

void String::insert(usize idx, char32_t c, Location loc) {
  if (VORN_UNLIKELY(!is_char_boundary(idx)))
    vesh::panicking::panic("assertion failed: self.is_char_boundary(idx)", loc);
  u8 buf[4];
  usize n = vesh::char_::encode_utf8_raw(c, buf);
  insert_bytes(idx, buf, n);
}

void String::insert_str(usize idx, vesh::str text, Location loc) {
  if (VORN_UNLIKELY(!is_char_boundary(idx)))
    vesh::panicking::panic("assertion failed: self.is_char_boundary(idx)", loc);
  const u8* base = vec_.as_ptr();
  if (text.as_ptr() >= base && text.as_ptr() < base + vec_.len()) {
    // Growing may move the block and opening the gap moves the bytes after
    // `idx`, so text taken from this string is copied out first.
    String copy(text);
    insert_bytes(idx, copy.vec_.as_ptr(), copy.len());
    return;
  }
  insert_bytes(idx, text.as_ptr(), text.len());
}

void String::truncate(usize new_len, Location loc) {
  // Tested before the boundary, so a length past the end changes nothing instead of panicking.
  if (new_len > len()) return;
  if (VORN_UNLIKELY(!is_char_boundary(new_len)))
    vesh::panicking::panic("assertion failed: self.is_char_boundary(new_len)", loc);
  vec_.truncate(new_len);
}

String String::split_off(usize at, Location loc) {
  if (VORN_UNLIKELY(!is_char_boundary(at))) vesh::panicking::panic("assertion failed: self.is_char_boundary(at)", loc);
  return String(vec_.split_off(at, loc));
}

vesh::Option<char32_t> String::pop() {
  if (vec_.is_empty()) return vesh::None;
  const u8* begin = vec_.as_ptr();
  const u8* end = begin + vec_.len();
  char32_t c = vesh::str_::validations::next_code_point_reverse(begin, end);
  // Decoding moved `end` back to the character's first byte: for "aé", 3 bytes, it leaves length
  // 1.
  vec_.set_len(static_cast<usize>(end - begin));
  return c;
}

char32_t String::remove(usize idx, Location loc) {
  if (VORN_UNLIKELY(!is_char_boundary(idx))) vesh::str_::slice_error_fail(as_str(), idx, len(), loc);
  if (VORN_UNLIKELY(idx == len())) vesh::panicking::panic("cannot remove a char from the end of a string", loc);
  u8* base = vec_.as_mut_ptr();
  const u8* p = base + idx;
  char32_t c = vesh::str_::validations::next_code_point(p, base + len());
  usize next = static_cast<usize>(p - base);
  // Closes the gap: removing at 1 from "aéb" gives `next` 3, moves one byte down and leaves length
  // 2.
  std::memmove(base + idx, base + next, len() - next);
  vec_.set_len(len() - (next - idx));
  return c;
}

}  // namespace pilv::string
