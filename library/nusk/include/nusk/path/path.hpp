// `Path`: a borrowed path, any run of bytes with "/" as separator. Its
// structure is found by one parser, `Components`, and every query, edit and
// comparison is defined through it, so they all agree.
//
//   using nusk::path::Path;
//   Path p = "/home/ada/notes.tar.gz";       // also from a str, a std::string_view, an OsStr
//   p.parent();                              // Some("/home/ada")
//   p.file_name();                           // Some("notes.tar.gz")
//   p.file_stem();  p.extension();           // Some("notes.tar"), Some("gz")
//   p.join("x");                             // PathBuf "/home/ada/notes.tar.gz/x"
//   p.strip_prefix("/home");                 // Ok("ada/notes.tar.gz")
//   p.starts_with("/home/ada");              // true; "/home/ad" is not a prefix
//   Path("a//b/./c/") == Path("a/b/c");      // true: equal components
//   for (nusk::ffi::OsStr part : p) ...      // "/", "home", "ada", "notes.tar.gz"
//   format("{}"_f, p.display());             // lossy text, never fails
//   format("{:?}"_f, p);                     // "\"/home/ada/notes.tar.gz\""
//   std::unordered_set<nusk::path::PathBuf>  // hashes agree with ==
//
// Paths that are not UTF-8 keep their bytes exactly. A Path is a pointer
// and a length; it must not outlive the bytes it views. The owned form is
// `PathBuf` (nusk/path/path_buf.hpp), which hands out Paths only from
// lvalues. Functions that take a path take any `AsPath` argument: a Path,
// PathBuf, OsStr, OsString, text, C string, std::string, std::string_view or
// std::filesystem::path, temporaries included.
//
// `metadata`, `symlink_metadata`, `read_dir`, `read_link`, `canonicalize`,
// `exists`, `is_file` and `is_dir` ask the file system; the types the first three return come with
// nusk/path.hpp (or nusk/fs/metadata.hpp and nusk/fs/read_dir.hpp).
#pragma once

#include <compare>
#include <concepts>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "nusk/ffi/os_str.hpp"
#include "nusk/io/error.hpp"
#include "nusk/path/component.hpp"
#include "nusk/path/strip_prefix_error.hpp"
#include "pilv/borrow/cow.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/compound_impls.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"
#include "vesh/str_/detail/range_for.hpp"

namespace nusk::fs {
class Metadata;
class ReadDir;
}  // namespace nusk::fs

namespace nusk::path {

class Path;
class PathBuf;
class Components;
class Iter;
class Ancestors;
class Display;

// The types every function that takes a path accepts.
template <class T>
concept AsPath =
    std::is_same_v<T, Path> || requires(const T& t) {
      { t.as_path() } -> std::same_as<Path>;
    } || std::is_convertible_v<const T&, ffi::OsStr> || std::is_convertible_v<const T&, vesh::str> ||
    requires(const T& t) {
      // std::filesystem::path, viewed in place rather than through the copy
      // its string conversion would make.
      { t.native().data() } -> std::convertible_to<const char*>;
      { t.native().size() } -> std::convertible_to<usize>;
    } || std::is_convertible_v<const T&, std::string_view>;

namespace detail {
// Walks the bytes of a path; see Path::begin.
class PathCursor;
// Path-like text that is no view: a Path made from it borrows its bytes.
template <class T>
concept OwnedPathText = AsPath<T> && !std::is_same_v<T, Path> && !requires(const T& t) { t.as_path(); } &&
                        !std::is_convertible_v<const T&, ffi::OsStr>;
}  // namespace detail

class Path {
 public:
  // The empty path.
  constexpr Path() = default;
  constexpr Path(const char* text) : inner_(text) {}
  constexpr Path(vesh::str text) : inner_(text) {}
  constexpr Path(std::string_view text) : inner_(text) {}
  constexpr Path(ffi::OsStr s) : inner_(s) {}
  // A string that owns its bytes (std::string, pilv::String,
  // std::filesystem::path), viewed in place; refused for a temporary one,
  // whose bytes die at the end of the statement.
  template <class S>
    requires(detail::OwnedPathText<S>)
  Path(const S& s);
  template <class S>
    requires(detail::OwnedPathText<std::remove_cvref_t<S>> && !std::is_lvalue_reference_v<S>)
  Path(S&& s) = delete;

  constexpr ffi::OsStr as_os_str() const { return inner_; }
  vesh::Slice<const u8> as_bytes() const { return inner_.as_bytes(); }
  vesh::Option<vesh::str> to_str() const { return inner_.to_str(); }
  pilv::Cow<vesh::str> to_string_lossy() const { return inner_.to_string_lossy(); }
  PathBuf to_path_buf() const;

  // A path is absolute when it has a root: it starts with "/".
  bool has_root() const { return !inner_.is_empty() && inner_.data()[0] == '/'; }
  bool is_absolute() const { return has_root(); }
  bool is_relative() const { return !has_root(); }

  // The path without its last component, when that is a name, "." or "..":
  // "/" and the empty path have none, "foo" has the empty path, "/foo/" has "/".
  VORN_EXPORT vesh::Option<Path> parent() const;
  // This path, its parent, their parent...: "/a/b", "/a", "/".
  Ancestors ancestors() const;
  // The last component when it is a name ("foo/." has "foo"; "foo/.." none).
  VORN_EXPORT vesh::Option<ffi::OsStr> file_name() const;
  // The file name up to its last "." ("foo.tar.gz" -> "foo.tar"); a name
  // starting with its only "." (".bashrc") and ".." are stems as they are.
  VORN_EXPORT vesh::Option<ffi::OsStr> file_stem() const;
  // What follows the last "." of the file name ("gz"; "foo." has "").
  VORN_EXPORT vesh::Option<ffi::OsStr> extension() const;

  // What remains after the components of `base`, or StripPrefixError when
  // the path does not start with them.
  template <AsPath P>
  vesh::Result<Path, StripPrefixError> strip_prefix(const P& base) const;
  // Component-wise: "/a/b" starts with "/a" but not with "/a/b/c" or "/ab".
  template <AsPath P>
  bool starts_with(const P& base) const;
  template <AsPath P>
  bool ends_with(const P& child) const;

  // This path with `path` pushed onto it (see PathBuf::push).
  template <AsPath P>
  PathBuf join(const P& path) const;
  template <AsPath P>
  PathBuf with_file_name(const P& file_name) const;
  PathBuf with_extension(ffi::OsStr extension) const;

  Components components() const;
  Iter iter() const;
  detail::PathCursor begin() const;
  vesh::iter::End end() const { return {}; }
  Display display() const;

  // What the file system says about this path (following symbolic links,
  // or not), and the entries of the directory it names.
  VORN_EXPORT io::Result<fs::Metadata> metadata() const;
  VORN_EXPORT io::Result<fs::Metadata> symlink_metadata() const;
  VORN_EXPORT io::Result<fs::ReadDir> read_dir() const;
  // The target of the symbolic link this path names; this path made
  // absolute with every link, "." and ".." resolved.
  VORN_EXPORT io::Result<PathBuf> read_link() const;
  VORN_EXPORT io::Result<PathBuf> canonicalize() const;
  // Whether `metadata` succeeds, and the type it reports.
  VORN_EXPORT bool exists() const;
  VORN_EXPORT bool is_file() const;
  VORN_EXPORT bool is_dir() const;

  // Feeds `state` the components (never the raw bytes), so paths that are
  // equal hash alike: "a//b/" and "a/b" give the same input. `state` needs
  // `write(vesh::Slice<const u8>)`.
  template <class H>
  void hash(H& state) const;

  // Quoted; valid text escaped as text, other bytes as \x and two digits.
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return inner_.debug(f); }

  // The exported forms of the templates above.
  VORN_EXPORT vesh::Result<Path, StripPrefixError> _strip_prefix(Path base) const;
  VORN_EXPORT bool _starts_with(Path base) const;
  VORN_EXPORT bool _ends_with(Path child) const;
  VORN_EXPORT PathBuf _join(Path path) const;
  VORN_EXPORT PathBuf _with_file_name(Path file_name) const;

 private:
  ffi::OsStr inner_;
};

// The Path an argument stands for.
template <AsPath T>
constexpr Path as_path(const T& p) {
  if constexpr (std::is_same_v<T, Path>)
    return p;
  else if constexpr (requires { p.as_path(); })
    return p.as_path();
  else if constexpr (std::is_convertible_v<const T&, ffi::OsStr>)
    return Path(static_cast<ffi::OsStr>(p));
  else if constexpr (requires { p.native().data(); })
    return Path(std::string_view(p.native().data(), p.native().size()));
  // A std::string or std::string_view is bytes, as a path is: taken as
  // text, bytes that are not UTF-8 would panic.
  else if constexpr (std::is_convertible_v<const T&, std::string_view>)
    return Path(static_cast<std::string_view>(p));
  else
    return Path(static_cast<vesh::str>(p));
}

template <class S>
  requires(detail::OwnedPathText<S>)
Path::Path(const S& s) : Path(path::as_path(s)) {}

// Equality and order of the component sequences; equal bytes need no parse.
inline bool operator==(Path a, Path b);
inline std::strong_ordering operator<=>(Path a, Path b);

}  // namespace nusk::path

#include "nusk/path/components.hpp"

namespace nusk::path {

inline Components::Components(Path path)
    : path_(path.as_os_str().data()),
      len_(path.as_os_str().len()),
      has_physical_root_(path.has_root()),
      front_(State::Prefix),
      back_(State::Body) {}

inline Components Path::components() const { return Components(*this); }
inline Iter Path::iter() const { return Iter(components()); }
inline Path Iter::as_path() const { return inner_.as_path(); }

inline bool operator==(Path a, Path b) {
  if (a.as_os_str() == b.as_os_str()) return true;
  return compare_components(a.components(), b.components()) == 0;
}
inline std::strong_ordering operator<=>(Path a, Path b) { return compare_components(a.components(), b.components()); }

template <AsPath P>
vesh::Result<Path, StripPrefixError> Path::strip_prefix(const P& base) const {
  return _strip_prefix(path::as_path(base));
}
template <AsPath P>
bool Path::starts_with(const P& base) const {
  return _starts_with(path::as_path(base));
}
template <AsPath P>
bool Path::ends_with(const P& child) const {
  return _ends_with(path::as_path(child));
}

template <class H>
void Path::hash(H& state) const {
  usize count = 0;
  for (Component c : components()) {
    // Each component's text and a separator; no other component holds
    // "/", so the sequence can be told from the bytes.
    static constexpr u8 SEPARATOR[] = {'/'};
    state.write(c.as_os_str().as_bytes());
    state.write(vesh::Slice<const u8>(SEPARATOR));
    ++count;
  }
  // The count ends the input, so a path and what follows it cannot blur.
  u8 n[sizeof count];
  std::memcpy(n, &count, sizeof count);
  state.write(vesh::Slice<const u8>(n));
}

namespace detail {

class PathCursor {
 public:
  using value_type = ffi::OsStr;
  using difference_type = std::ptrdiff_t;

  explicit PathCursor(Iter it) : it_(it), current_(it_.next()) {}
  const ffi::OsStr& operator*() const { return *current_; }
  PathCursor& operator++() {
    current_ = it_.next();
    return *this;
  }
  void operator++(int) { ++*this; }
  friend bool operator==(const PathCursor& c, vesh::iter::End) { return c.current_.is_none(); }

 private:
  Iter it_;
  vesh::Option<ffi::OsStr> current_;
};

}  // namespace detail

inline detail::PathCursor Path::begin() const { return detail::PathCursor(iter()); }

// Each path from this one through its parents, made by `ancestors()`:
// "/a/b", "/a", "/" (and for "a/b": "a/b", "a", the empty path).
// Debug "Ancestors { next: Some(\"/a/b\") }".
class Ancestors : public vesh::str_::detail::RangeFor<Ancestors, Path> {
 public:
  explicit Ancestors(Path first) : next_(first) {}

  vesh::Option<Path> next() {
    vesh::Option<Path> current = next_;
    next_ = current.is_some() ? current->parent() : vesh::None;
    return current;
  }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("Ancestors").field("next", next_).finish();
  }

 private:
  vesh::Option<Path> next_;
};

inline Ancestors Path::ancestors() const { return Ancestors(*this); }

// A path held for text output, made by `display()`: lossy text with U+FFFD
// for each invalid sequence, never failing; width, fill and alignment apply
// only when the whole path is UTF-8. Its Debug form is the path's.
class Display {
 public:
  explicit Display(Path path) : path_(path) {}

  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return path_.as_os_str().display(f); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return path_.debug(f); }

 private:
  Path path_;
};

inline Display Path::display() const { return Display(*this); }

}  // namespace nusk::path

// The owned form.
#include "nusk/path/path_buf.hpp"
