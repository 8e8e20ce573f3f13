// Paths: `Path`, `PathBuf`, their components, and the file-system types
// their queries (`metadata`, `read_dir`, ...) return.
//
//   #include "nusk/path.hpp"
//   nusk::path::PathBuf p = nusk::path::Path("/etc").join("hosts");
//   bool here = p.is_file();
#pragma once

#include "nusk/path/path.hpp"
#include "nusk/path/path_buf.hpp"
#include "nusk/fs/metadata.hpp"
#include "nusk/fs/read_dir.hpp"
