// The shared read loops.

#include "nusk/io/read.hpp"

#include "append_to_string.hpp"
#include "nusk/io/detail/checked_count.hpp"
#include "nusk/io/error.hpp"
#include "pilv/vec.hpp"

namespace nusk::io::detail {

Result<usize> default_read_to_end(ReadRef r, pilv::Vec<u8>& buf) {
  // The vector's length runs ahead over room the reader may fill; the guard
  // brings it back to what was really read on every way out, unwinding
  // included, so no unread bytes ever count as data.
  struct Guard {
    pilv::Vec<u8>* buf;
    usize len;
    ~Guard() { buf->set_len(len); }
  } g{&buf, buf.len()};
  usize start = g.len;
  Initializer init = r.initializer();
  for (;;) {
    if (g.len == buf.len()) {
      buf.reserve(32);
      buf.set_len(buf.capacity());
      init.initialize(vesh::Slice<u8>(buf.as_mut_ptr() + g.len, buf.len() - g.len));
    }
    usize room = buf.len() - g.len;
    Result<usize> n = r.read(vesh::Slice<u8>(buf.as_mut_ptr() + g.len, room));
    if (n.is_ok()) {
      if (n.value_unchecked() == 0) return vesh::Ok(g.len - start);
      // A reader that claims more than it was given would make the guard
      // count bytes past the vector's end as data.
      g.len += checked_read(n.value_unchecked(), room);
    } else if (n.error_unchecked().kind() != ErrorKind::Interrupted) {
      return n;
    }
  }
}

Result<usize> default_read_to_string(ReadRef r, pilv::String& buf) {
  return append_to_string(buf, [&](pilv::Vec<u8>& bytes) { return r.read_to_end(bytes); });
}

Result<void> default_read_exact(ReadRef r, vesh::Slice<u8> buf) {
  while (!buf.is_empty()) {
    Result<usize> n = r.read(buf);
    if (n.is_ok()) {
      if (n.value_unchecked() == 0) break;
      buf = buf.range_from(checked_read(n.value_unchecked(), buf.len()));
    } else if (n.error_unchecked().kind() != ErrorKind::Interrupted) {
      return vesh::Err(std::move(n).error_unchecked());
    }
  }
  if (!buf.is_empty()) return vesh::Err(Error(ErrorKind::UnexpectedEof, "failed to fill whole buffer"));
  return vesh::Ok();
}

}  // namespace nusk::io::detail
