// Splitting and joining search paths.

#include "nusk/sys/unix/os/paths.hpp"

#include "nusk/sys/unix/memchr.hpp"
#include "vesh/fmt/formatter.hpp"

namespace nusk::sys::unix::os {

namespace {
constexpr vesh::u8 SEPARATOR = ':';
}  // namespace

// Empty pieces count: "a::b" gives "a", "" and "b", and an empty input gives one empty path before
// None. Since a trailing separator also leaves an empty last piece, the end is tracked by done_
// and not by the position.
vesh::Option<path::PathBuf> SplitPaths::next() {
  if (done_) return vesh::None;
  vesh::Slice<const vesh::u8> rest = unparsed_.as_bytes().range_from(position_);
  vesh::Option<vesh::usize> at = memchr::memchr(SEPARATOR, rest);
  vesh::usize len = at.is_some() ? *at : rest.len();
  if (at.is_some())
    position_ += len + 1;
  else
    done_ = true;
  return path::PathBuf(ffi::OsString(ffi::OsStr::from_bytes(rest.range_to(len))));
}

vesh::fmt::Result JoinPathsError::display(vesh::fmt::Formatter& f) const {
  return f.pad("path segment contains separator `:`");
}

// A separator inside a piece cannot be escaped, so it is refused before `joined` is touched.
// `first` is passed in because an empty first piece leaves `joined` empty: "" and "b" must give
// ":b".
vesh::Result<void, JoinPathsError> join_paths_push(ffi::OsString& joined, ffi::OsStr piece, bool first) {
  if (memchr::memchr(SEPARATOR, piece.as_bytes()).is_some()) return vesh::Err(JoinPathsError{});
  if (!first) joined.push(":");
  joined.push(piece);
  return vesh::Ok();
}

}  // namespace nusk::sys::unix::os
