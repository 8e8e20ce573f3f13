// The cursor's write into a vector and its seek.

#include "nusk/io/cursor.hpp"

#include <string.h>

namespace nusk::io::detail {

// Gives an in-memory cursor its vector write and its seek. A seek may leave the position past the
// end; a write there first fills the gap with zeros. A write replaces what the vector holds from
// the position on and appends the rest.
usize vec_write(u64& pos_mut, pilv::Vec<u8>& vec, vesh::Slice<const u8> buf) {
  usize pos = static_cast<usize>(pos_mut);
  usize len = vec.len();
  if (pos > len) {
    // The gap between the end and the position reads as zeros.
    vec.reserve(pos - len);
    ::memset(vec.as_mut_ptr() + len, 0, pos - len);
    vec.set_len(pos);
  }
  // With 5 bytes held, position 3 and 4 to write, 2 are overwritten and 2 appended.
  usize overwrite = vec.len() - pos < buf.len() ? vec.len() - pos : buf.len();
  if (overwrite != 0) ::memmove(vec.as_mut_ptr() + pos, buf.as_ptr(), overwrite);
  vec.extend_from_slice(buf.range_from(overwrite));
  pos_mut += buf.len();
  return buf.len();
}

Result<u64> cursor_seek(u64& pos, u64 len, SeekFrom style) {
  u64 base;
  switch (style.tag()) {
    case SeekFrom::Tag::Start:
      pos = style.start_offset();
      return vesh::Ok(pos);
    case SeekFrom::Tag::End:
      base = len;
      break;
    case SeekFrom::Tag::Current:
    default:
      base = pos;
      break;
  }
  vesh::i64 offset = style.offset();
  u64 target;
  // The negation is done in u64 because the lowest i64 has no positive counterpart. Base 10 with
  // offset -3 gives 7; with -11 it overflows, and pos stays as it was.
  bool overflow = offset >= 0 ? __builtin_add_overflow(base, static_cast<u64>(offset), &target)
                              : __builtin_sub_overflow(base, static_cast<u64>(0) - static_cast<u64>(offset), &target);
  if (overflow) return vesh::Err(Error(ErrorKind::InvalidInput, "invalid seek to a negative or overflowing position"));
  pos = target;
  return vesh::Ok(pos);
}

}  // namespace nusk::io::detail
