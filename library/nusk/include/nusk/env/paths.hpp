// Search paths such as $PATH: `split_paths` and `join_paths`.
//
//   namespace env = nusk::env;
//   for (const nusk::path::PathBuf& dir : env::split_paths(*env::var_os("PATH"))) ...
//   // "a::b:" gives "a", "", "b", ""; the empty text gives one empty path
//   nusk::ffi::OsString joined = VORN_TRY(env::join_paths({"/bin", "/usr/bin"}));   // "/bin:/usr/bin"
//   env::join_paths(std::vector<std::string>{"a:b"});
//   // Err: "path segment contains separator `:`"
//
// Every ":" separates; there is no quoting. `split_paths` keeps a copy of
// its text, so it may be given a temporary. `join_paths` takes any range of
// path-like values (a Vec or std::vector of them, the SplitPaths of another
// text, a braced list) and refuses a piece that holds ":".
#pragma once

#include <initializer_list>
#include <utility>

#include "nusk/env/detail/os_str_arg.hpp"
#include "nusk/ffi/os_string.hpp"
#include "nusk/path/path_buf.hpp"
#include "nusk/sys/unix/os/paths.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/result.hpp"
#include "vesh/str.hpp"
#include "vesh/str_/detail/range_for.hpp"

namespace nusk::env {

class SplitPaths : public vesh::str_::detail::RangeFor<SplitPaths, path::PathBuf> {
 public:
  explicit SplitPaths(sys::unix::os::SplitPaths inner) : inner_(std::move(inner)) {}
  vesh::Option<path::PathBuf> next() { return inner_.next(); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("SplitPaths { .. }"); }

 private:
  sys::unix::os::SplitPaths inner_;
};

template <AsOsStr S>
SplitPaths split_paths(const S& unparsed) {
  return SplitPaths(sys::unix::os::split_paths(detail::os_str(unparsed)));
}

class JoinPathsError {
 public:
  explicit JoinPathsError(sys::unix::os::JoinPathsError inner) : inner_(inner) {}
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return inner_.display(f); }
  // "JoinPathsError { inner: JoinPathsError }".
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("JoinPathsError").field("inner", inner_).finish();
  }
  vesh::str description() const { return inner_.description(); }
  friend bool operator==(JoinPathsError, JoinPathsError) = default;

 private:
  sys::unix::os::JoinPathsError inner_;
};

// The pieces joined with ":", or the error for the first that holds ":".
template <class R>
  requires requires(R&& r) {
    r.begin();
    r.end();
  }
vesh::Result<ffi::OsString, JoinPathsError> join_paths(R&& paths) {
  ffi::OsString joined;
  bool first = true;
  // Each piece is appended while the range still holds it: the items of a
  // generating range (SplitPaths) do not outlive the step.
  for (const auto& piece : paths) {
    vesh::Result<void, sys::unix::os::JoinPathsError> r =
        sys::unix::os::join_paths_push(joined, detail::os_str(piece), first);
    if (r.is_err()) return vesh::Err(JoinPathsError(r.error_unchecked()));
    first = false;
  }
  return vesh::Ok(std::move(joined));
}

inline vesh::Result<ffi::OsString, JoinPathsError> join_paths(std::initializer_list<ffi::OsStr> paths) {
  return join_paths<std::initializer_list<ffi::OsStr>>(std::move(paths));
}

}  // namespace nusk::env
