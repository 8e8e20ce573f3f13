// Copying a regular file through the shared copy loop.

#include "nusk/sys/unix/fs/copy.hpp"

#include "nusk/io/copy.hpp"
#include "nusk/path/path.hpp"
#include "nusk/sys/unix/fs/file.hpp"
#include "nusk/sys/unix/fs/open_options.hpp"
#include "nusk/sys_common/small_c_string.hpp"

namespace nusk::sys::unix::fs {

using sys_common::small_c_string::run_path_with_cstr;

io::Result<vesh::u64> copy(path::Path from, path::Path to) {
  // Both paths are checked for NUL bytes before the source is opened.
  return run_path_with_cstr(from, [&](ffi::CStr c_from) -> io::Result<vesh::u64> {
    return run_path_with_cstr(to, [&](ffi::CStr c_to) -> io::Result<vesh::u64> {
      OpenOptions read;
      read.read(true);
      File reader = VORN_TRY(File::open_c(c_from, read));
      FileAttr source = VORN_TRY(reader.file_attr());
      if (!source.file_type().is_file())
        return vesh::Err(io::Error(io::ErrorKind::InvalidInput, "the source path is not an existing regular file"));

      // The kernel applies the umask to a new file and ignores the
      // file-type bits of the mode. The destination is cut to length 0 only
      // once it is known not to be the source itself (the same path, a hard
      // link, a link to it): truncating on open would empty the source and
      // then copy nothing.
      OpenOptions write;
      write.write(true);
      write.create(true);
      write.mode(source.perm().mode());
      File writer = VORN_TRY(File::open_c(c_to, write));
      FileAttr dest = VORN_TRY(writer.file_attr());
      if (dest.file_type().is_file()) {
        if (dest.as_stat().st_dev == source.as_stat().st_dev && dest.as_stat().st_ino == source.as_stat().st_ino)
          return vesh::Err(io::Error(io::ErrorKind::InvalidInput, "the source and destination are the same file"));
        VORN_TRY(writer.truncate(0));
        // A file that existed keeps its old permissions through open.
        VORN_TRY(writer.set_permissions(source.perm()));
      }
      // A FIFO or device that the copy writes into keeps its own
      // permissions, and cannot be cut.
      return io::copy(reader, writer);
    });
  });
}

}  // namespace nusk::sys::unix::fs
