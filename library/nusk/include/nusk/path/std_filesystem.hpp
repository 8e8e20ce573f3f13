// Paths to and from std::filesystem::path, for code that talks to both.
//
//   #include "nusk/path/std_filesystem.hpp"
//   std::filesystem::path s = nusk::path::to_std_path(p);   // the same bytes
//   nusk::path::PathBuf back(s);                             // any AsPath argument takes it
//   nusk::fs::read(s);
//
// Opt-in, because <filesystem> is a large header. The other direction
// needs nothing: a std::filesystem::path is an AsPath argument already,
// viewed in place.
#pragma once

#include <filesystem>
#include <string>

#include "nusk/path/path.hpp"

namespace nusk::path {

// A copy of the bytes; nothing is converted.
inline std::filesystem::path to_std_path(Path p) {
  return std::filesystem::path(std::string(p.as_os_str().as_string_view()));
}

}  // namespace nusk::path
