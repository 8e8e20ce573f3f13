// Files and directories: `File`, `OpenOptions`, `Metadata`, `FileType`,
// `Permissions`, `read_dir`, `DirBuilder`, the whole-file `read`,
// `read_to_string` and `write`, and the operations by path (`copy`,
// `rename`, `remove_dir_all`, `create_dir_all`, ...).
//
//   #include "nusk/fs.hpp"
//   nusk::String conf = VORN_TRY(nusk::fs::read_to_string("/etc/hostname"));
//   nusk::fs::Metadata m = VORN_TRY(nusk::fs::metadata("/etc/hostname"));
//   VORN_TRY(nusk::fs::create_dir_all("out/logs"));
#pragma once

#include "nusk/fs/dir_builder.hpp"
#include "nusk/fs/file.hpp"
#include "nusk/fs/file_type.hpp"
#include "nusk/fs/metadata.hpp"
#include "nusk/fs/open_options.hpp"
#include "nusk/fs/operations.hpp"
#include "nusk/fs/permissions.hpp"
#include "nusk/fs/read_dir.hpp"
#include "nusk/fs/whole_file.hpp"
#include "nusk/path.hpp"
