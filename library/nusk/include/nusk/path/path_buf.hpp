// `PathBuf`: an owned, growable path, and `Box<Path>`, its boxed form.
//
//   using nusk::path::PathBuf;
//   PathBuf p("/etc");
//   p.push("ssh");                  // "/etc/ssh"
//   p.push("/tmp");                 // "/tmp": an absolute path replaces the whole
//   p.set_file_name("var");         // "/var"
//   p.set_extension("d");           // "/var.d"
//   p.pop();                        // true: "/"
//   nusk::path::Path view = p;      // a borrow, from an lvalue only
//   std::move(p).into_os_string();  // the buffer, no copy
//
// Edits keep the bytes as given: push appends a separator when one is
// needed and then the new bytes unchanged; nothing is normalised. The
// queries of Path are available here too; those that hand out a view into
// the buffer (`parent`, `file_name`, `components`, `display`, ...) are
// refused on temporaries, whose buffer dies at the end of the statement.
// Comparisons and `std::hash` are those of Path: by components.
#pragma once

#include <compare>
#include <cstring>
#include <string_view>
#include <utility>

#include "nusk/ffi/os_string.hpp"
#include "nusk/path/path.hpp"
#include "pilv/boxed/boxed_slice.hpp"
#include "pilv/collections/hash/borrow.hpp"
#include "pilv/string.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"

namespace nusk::path {

class PathBuf {
 public:
  // The empty path; allocates nothing.
  PathBuf() = default;
  // A copy of `path`'s bytes.
  template <AsPath P>
  explicit PathBuf(const P& path) : inner_(path::as_path(path).as_os_str()) {}
  // Take the buffer, no copy.
  explicit PathBuf(ffi::OsString s) : inner_(std::move(s)) {}
  explicit PathBuf(pilv::String s) : inner_(ffi::OsString::from(std::move(s))) {}
  template <AsPath P>
  static PathBuf from(const P& path) {
    return PathBuf(path);
  }
  static PathBuf from(ffi::OsString s) { return PathBuf(std::move(s)); }
  static PathBuf from(pilv::String s) { return PathBuf(std::move(s)); }
  static PathBuf with_capacity(usize capacity) { return PathBuf(ffi::OsString::with_capacity(capacity)); }
  PathBuf clone() const { return *this; }

  Path as_path() const& { return Path(inner_.as_os_str()); }
  Path as_path() && = delete;
  operator Path() const& { return as_path(); }
  operator Path() && = delete;
  ffi::OsStr as_os_str() const& { return inner_.as_os_str(); }
  ffi::OsStr as_os_str() && = delete;
  ffi::OsString into_os_string() && { return std::move(inner_); }
  pilv::Box<Path> into_boxed_path() &&;

  // Appends `path`, with a separator first unless this path is empty or
  // already ends in one; an absolute `path` replaces the whole path
  // instead. `path` may view this path's own bytes.
  template <AsPath P>
  void push(const P& path) {
    _push(path::as_path(path));
  }
  // Cuts the path back to its parent; false, with nothing changed, when
  // there is none.
  VORN_EXPORT bool pop();
  // Replaces the file name (pops it first, if there is one), then pushes
  // `file_name`.
  template <AsPath P>
  void set_file_name(const P& file_name) {
    _set_file_name(path::as_path(file_name));
  }
  // Cuts the path right after the file stem and appends "." and
  // `extension` unless it is empty; false when there is no file stem.
  VORN_EXPORT bool set_extension(ffi::OsStr extension);

  usize capacity() const { return inner_.capacity(); }
  void clear() { inner_.clear(); }
  void reserve(usize additional) { inner_.reserve(additional); }
  void reserve_exact(usize additional) { inner_.reserve_exact(additional); }
  void shrink_to_fit() { inner_.shrink_to_fit(); }
  // Panics "Tried to shrink to a larger capacity" when asked to grow.
  void shrink_to(usize min_capacity, vesh::panic::Location loc = vesh::panic::Location::caller()) {
    inner_.shrink_to(min_capacity, loc);
  }

  // The queries of Path.
  vesh::Slice<const u8> as_bytes() const& { return inner_.as_bytes(); }
  vesh::Slice<const u8> as_bytes() && = delete;
  vesh::Option<vesh::str> to_str() const& { return as_path().to_str(); }
  vesh::Option<vesh::str> to_str() && = delete;
  pilv::Cow<vesh::str> to_string_lossy() const& { return as_path().to_string_lossy(); }
  pilv::Cow<vesh::str> to_string_lossy() && = delete;
  bool has_root() const { return as_path().has_root(); }
  bool is_absolute() const { return as_path().is_absolute(); }
  bool is_relative() const { return as_path().is_relative(); }
  vesh::Option<Path> parent() const& { return as_path().parent(); }
  vesh::Option<Path> parent() && = delete;
  Ancestors ancestors() const& { return as_path().ancestors(); }
  Ancestors ancestors() && = delete;
  vesh::Option<ffi::OsStr> file_name() const& { return as_path().file_name(); }
  vesh::Option<ffi::OsStr> file_name() && = delete;
  vesh::Option<ffi::OsStr> file_stem() const& { return as_path().file_stem(); }
  vesh::Option<ffi::OsStr> file_stem() && = delete;
  vesh::Option<ffi::OsStr> extension() const& { return as_path().extension(); }
  vesh::Option<ffi::OsStr> extension() && = delete;
  template <AsPath P>
  vesh::Result<Path, StripPrefixError> strip_prefix(const P& base) const& {
    return as_path().strip_prefix(base);
  }
  template <AsPath P>
  vesh::Result<Path, StripPrefixError> strip_prefix(const P& base) && = delete;
  template <AsPath P>
  bool starts_with(const P& base) const {
    return as_path().starts_with(base);
  }
  template <AsPath P>
  bool ends_with(const P& child) const {
    return as_path().ends_with(child);
  }
  template <AsPath P>
  PathBuf join(const P& path) const {
    return as_path().join(path);
  }
  template <AsPath P>
  PathBuf with_file_name(const P& file_name) const {
    return as_path().with_file_name(file_name);
  }
  PathBuf with_extension(ffi::OsStr extension) const;
  Components components() const& { return as_path().components(); }
  Components components() && = delete;
  Iter iter() const& { return as_path().iter(); }
  Iter iter() && = delete;
  detail::PathCursor begin() const& { return as_path().begin(); }
  detail::PathCursor begin() && = delete;
  vesh::iter::End end() const { return {}; }
  Display display() const& { return as_path().display(); }
  Display display() && = delete;
  // The file-system queries of Path.
  VORN_EXPORT io::Result<fs::Metadata> metadata() const;
  VORN_EXPORT io::Result<fs::Metadata> symlink_metadata() const;
  VORN_EXPORT io::Result<fs::ReadDir> read_dir() const;
  io::Result<PathBuf> read_link() const { return as_path().read_link(); }
  io::Result<PathBuf> canonicalize() const { return as_path().canonicalize(); }
  bool exists() const { return as_path().exists(); }
  bool is_file() const { return as_path().is_file(); }
  bool is_dir() const { return as_path().is_dir(); }

  template <class H>
  void hash(H& state) const {
    as_path().hash(state);
  }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return as_path().debug(f); }

  VORN_EXPORT void _push(Path path);
  VORN_EXPORT void _set_file_name(Path file_name);

 private:
  ffi::OsString inner_;
};

inline PathBuf Path::to_path_buf() const { return PathBuf(*this); }
template <AsPath P>
PathBuf Path::join(const P& path) const {
  return _join(path::as_path(path));
}
template <AsPath P>
PathBuf Path::with_file_name(const P& file_name) const {
  return _with_file_name(path::as_path(file_name));
}
inline PathBuf Path::with_extension(ffi::OsStr extension) const {
  PathBuf buf = to_path_buf();
  buf.set_extension(extension);
  return buf;
}
inline PathBuf PathBuf::with_extension(ffi::OsStr extension) const { return as_path().with_extension(extension); }

// A PathBuf on either side binds as a reference, temporaries included.
inline bool operator==(const PathBuf& a, const PathBuf& b) { return a.as_path() == b.as_path(); }
inline bool operator==(const PathBuf& a, Path b) { return a.as_path() == b; }
inline std::strong_ordering operator<=>(const PathBuf& a, const PathBuf& b) { return a.as_path() <=> b.as_path(); }
inline std::strong_ordering operator<=>(const PathBuf& a, Path b) { return a.as_path() <=> b; }

namespace detail {

// What std::hash feeds the components into: 64-bit FNV-1a with a final mix
// that spreads every input bit over the whole word.
class PathHasher {
 public:
  void write(vesh::Slice<const u8> bytes) {
    for (u8 b : bytes) state_ = (state_ ^ b) * 0x100000001b3ull;
  }
  vesh::u64 finish() const {
    vesh::u64 h = state_;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
  }

 private:
  vesh::u64 state_ = 0xcbf29ce484222325ull;
};

}  // namespace detail

}  // namespace nusk::path

namespace pilv::boxed {

// Path bytes owned in a block of exactly their length.
template <>
class Box<nusk::path::Path> {
 public:
  // The empty path; no memory.
  Box() = default;
  static Box from(nusk::path::Path p) {
    Box b;
    b.bytes_ = pilv::Box<nusk::ffi::OsStr>::from(p.as_os_str());
    return b;
  }
  static Box from(pilv::Box<nusk::ffi::OsStr> s) {
    Box b;
    b.bytes_ = std::move(s);
    return b;
  }
  Box clone() const { return from(as_path()); }

  nusk::path::Path as_path() const& { return nusk::path::Path(bytes_.as_os_str()); }
  nusk::path::Path as_path() && = delete;
  operator nusk::path::Path() const& { return as_path(); }
  operator nusk::path::Path() && = delete;
  // The same block as a PathBuf, no copy.
  nusk::path::PathBuf into_path_buf() && { return nusk::path::PathBuf(std::move(bytes_).into_os_string()); }
  pilv::Box<nusk::ffi::OsStr> into_boxed_os_str() && { return std::move(bytes_); }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return as_path().debug(f); }
  friend bool operator==(const Box& a, const Box& b) { return a.as_path() == b.as_path(); }

 private:
  pilv::Box<nusk::ffi::OsStr> bytes_;
};

}  // namespace pilv::boxed

namespace nusk::path {
inline pilv::Box<Path> PathBuf::into_boxed_path() && {
  return pilv::Box<Path>::from(std::move(inner_).into_boxed_os_str());
}
}  // namespace nusk::path

template <>
struct std::hash<nusk::path::Path> {
  std::size_t operator()(nusk::path::Path p) const noexcept {
    nusk::path::detail::PathHasher h;
    p.hash(h);
    return h.finish();
  }
};
template <>
struct std::hash<nusk::path::PathBuf> {
  std::size_t operator()(const nusk::path::PathBuf& p) const noexcept { return std::hash<nusk::path::Path>()(p); }
};

// A table keyed by PathBuf is asked with a Path; both hash by components,
// so "a//b" finds the key "a/b".
template <>
struct pilv::collections::Borrow<nusk::path::PathBuf> {
  using Borrowed = nusk::path::Path;
  static nusk::path::Path borrow(const nusk::path::PathBuf& key) { return key.as_path(); }
};
