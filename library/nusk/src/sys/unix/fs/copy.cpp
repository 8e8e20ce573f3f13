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
      // file-type bits of the mode.
      OpenOptions write;
      write.write(true);
      write.create(true);
      write.truncate(true);
      write.mode(source.perm().mode());
      File writer = VORN_TRY(File::open_c(c_to, write));
      // A file that existed keeps its old permissions through open; a FIFO
      // or device that the copy writes into is not ours to change.
      FileAttr dest = VORN_TRY(writer.file_attr());
      if (dest.file_type().is_file()) VORN_TRY(writer.set_permissions(source.perm()));
      return io::copy(reader, writer);
    });
  });
}

}  // namespace nusk::sys::unix::fs
