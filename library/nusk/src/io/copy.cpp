// Copying a reader into a writer.

#include "nusk/io/copy.hpp"

#include "nusk/io/detail/checked_count.hpp"

namespace nusk::io::detail {

// Moves bytes through one stack buffer until a read gives 0, then returns the total written.
Result<u64> copy(ReadRef reader, WriteRef writer) {
  u8 buf[8192];
  vesh::Slice<u8> whole(buf);
  reader.initializer().initialize(whole);
  u64 written = 0;
  for (;;) {
    Result<usize> n = reader.read(whole);
    if (n.is_err()) {
      if (n.error_unchecked().kind() == ErrorKind::Interrupted) continue;
      return vesh::Err(std::move(n).error_unchecked());
    }
    usize len = checked_read(n.value_unchecked(), whole.len());
    if (len == 0) return vesh::Ok(written);
    // A short read of 100 bytes passes on just those 100; the rest of the buffer is not new data.
    VORN_TRY(writer.write_all(whole.range_to(len)));
    written += len;
  }
}

}  // namespace nusk::io::detail
