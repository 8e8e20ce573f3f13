// The shared loops of buffered readers.

#include "nusk/io/buf_read.hpp"

#include <string.h>

#include "append_to_string.hpp"

namespace nusk::io::detail {

// Collects bytes up to and including a delimiter by copying from fill_buf and then consuming what
// was copied; line reading asks the reader for the same with '\n', under append_to_string's UTF-8
// check.
Result<usize> default_read_until(BufReadRef r, u8 delim, pilv::Vec<u8>& buf) {
  usize read = 0;
  for (;;) {
    bool done;
    usize used;
    {
      Result<vesh::Slice<const u8>> available = r.fill_buf();
      if (available.is_err()) {
        if (available.error_unchecked().kind() == ErrorKind::Interrupted) continue;
        return vesh::Err(std::move(available).error_unchecked());
      }
      vesh::Slice<const u8> bytes = available.value_unchecked();
      const void* hit = bytes.is_empty() ? nullptr : ::memchr(bytes.as_ptr(), delim, bytes.len());
      if (hit != nullptr) {
        // One more than the index, to take the delimiter too: a hit at index 4 uses 5 bytes.
        used = static_cast<usize>(static_cast<const u8*>(hit) - bytes.as_ptr()) + 1;
        done = true;
      } else {
        used = bytes.len();
        done = false;
      }
      buf.extend_from_slice(bytes.range_to(used));
    }
    r.consume(used);
    read += used;
    // Nothing used means an empty buffer, the end of input: the count so far is returned although
    // no delimiter was found.
    if (done || used == 0) return vesh::Ok(read);
  }
}

Result<usize> default_read_line(BufReadRef r, pilv::String& buf) {
  return append_to_string(buf, [&](pilv::Vec<u8>& bytes) { return r.read_until('\n', bytes); });
}

}  // namespace nusk::io::detail
