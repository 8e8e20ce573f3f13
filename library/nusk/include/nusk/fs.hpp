// Files and directories: `File`, `OpenOptions`, `Metadata`, `FileType`,
// `Permissions`, `read_dir`, and the whole-file `read`, `read_to_string`
// and `write`.
//
//   #include "nusk/fs.hpp"
//   nusk::String conf = VORN_TRY(nusk::fs::read_to_string("/etc/hostname"));
//   nusk::fs::Metadata m = VORN_TRY(nusk::fs::metadata("/etc/hostname"));
#pragma once

#include "nusk/fs/file.hpp"
#include "nusk/fs/file_type.hpp"
#include "nusk/fs/metadata.hpp"
#include "nusk/fs/open_options.hpp"
#include "nusk/fs/permissions.hpp"
#include "nusk/fs/read_dir.hpp"
#include "nusk/fs/whole_file.hpp"
#include "nusk/path.hpp"
