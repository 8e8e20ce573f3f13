// Copying a reader into a writer.

#include "nusk/io/copy.hpp"

namespace nusk::io {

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
    usize len = n.value_unchecked();
    if (len == 0) return vesh::Ok(written);
    VORN_TRY(writer.write_all(whole.range_to(len)));
    written += len;
  }
}

}  // namespace nusk::io
