// Search paths such as $PATH: pieces split at ":" and joined with it.
//
//   using namespace nusk::sys::unix::os;
//   SplitPaths it = split_paths("/bin::/usr/bin");
//   it.next();   // Some("/bin"), then Some(""), Some("/usr/bin"), None
//   nusk::ffi::OsString joined;
//   VORN_TRY(join_paths_push(joined, "/bin", true));
//   VORN_TRY(join_paths_push(joined, "/usr/bin", false));   // "/bin:/usr/bin"
//
// No quoting or escapes: every ":" separates, every piece (empty ones
// too) is a path, and the empty text is one empty path. A piece that holds
// ":" cannot be joined.
#pragma once

#include <utility>

#include "nusk/ffi/os_str.hpp"
#include "nusk/ffi/os_string.hpp"
#include "nusk/path/path_buf.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/str.hpp"

namespace nusk::sys::unix::os {

// Owns a copy of the text it splits, so it may outlive its argument.
class SplitPaths {
 public:
  explicit SplitPaths(ffi::OsString unparsed) : unparsed_(std::move(unparsed)) {}
  VORN_EXPORT vesh::Option<path::PathBuf> next();

 private:
  ffi::OsString unparsed_;
  vesh::usize position_ = 0;
  bool done_ = false;
};

inline SplitPaths split_paths(ffi::OsStr unparsed) { return SplitPaths(ffi::OsString(unparsed)); }

class JoinPathsError {
 public:
  // "path segment contains separator `:`".
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("JoinPathsError"); }
  vesh::str description() const { return "failed to join paths"; }
  friend bool operator==(JoinPathsError, JoinPathsError) = default;
};

// Appends `piece` to `joined`, after a ":" unless it is the `first`; Err,
// leaving `joined` as it was, when the piece holds ":".
VORN_EXPORT vesh::Result<void, JoinPathsError> join_paths_push(ffi::OsString& joined, ffi::OsStr piece, bool first);

}  // namespace nusk::sys::unix::os
