// The queries of Path and the edits of PathBuf, all through the parser.

#include "nusk/path/path.hpp"

#include "nusk/path/path_buf.hpp"
#include "nusk/sys/unix/memchr.hpp"

namespace nusk::path {

namespace {

// Walks `iter` past the components of `prefix`; the rest of `iter` when all
// of them matched, None when they did not.
template <class I, class J>
vesh::Option<I> iter_after(I iter, J prefix) {
  for (;;) {
    I iter_next = iter;
    vesh::Option<Component> x = iter_next.next();
    vesh::Option<Component> y = prefix.next();
    if (y.is_none()) return iter;
    if (x.is_none() || !(*x == *y)) return vesh::None;
    iter = iter_next;
  }
}

// The file name split at its last ".": (before, after), as the stem and
// extension rules need it.
struct DotSplit {
  vesh::Option<ffi::OsStr> before;
  vesh::Option<ffi::OsStr> after;
};

DotSplit rsplit_file_at_dot(ffi::OsStr file) {
  vesh::Slice<const u8> b = file.as_bytes();
  if (file == ffi::OsStr("..")) return {file, vesh::None};
  vesh::Option<usize> dot = sys::unix::memchr::memrchr('.', b);
  if (dot.is_none()) return {vesh::None, file};
  // A name whose only dot is its first byte (".bashrc") has no extension.
  if (*dot == 0) return {file, vesh::None};
  return {ffi::OsStr::from_bytes(b.range_to(*dot)), ffi::OsStr::from_bytes(b.range_from(*dot + 1))};
}

}  // namespace

vesh::Option<Path> Path::parent() const {
  Components comps = components();
  vesh::Option<Component> last = comps.next_back();
  if (last.is_none()) return vesh::None;
  switch (last->kind()) {
    case Component::Kind::Normal:
    case Component::Kind::CurDir:
    case Component::Kind::ParentDir:
      return comps.as_path();
    default:
      return vesh::None;
  }
}

vesh::Option<ffi::OsStr> Path::file_name() const {
  vesh::Option<Component> last = components().next_back();
  if (last.is_none() || !last->is_normal()) return vesh::None;
  return last->as_os_str();
}

vesh::Option<ffi::OsStr> Path::file_stem() const {
  vesh::Option<ffi::OsStr> name = file_name();
  if (name.is_none()) return vesh::None;
  DotSplit split = rsplit_file_at_dot(*name);
  return split.before.is_some() ? split.before : split.after;
}

vesh::Option<ffi::OsStr> Path::extension() const {
  vesh::Option<ffi::OsStr> name = file_name();
  if (name.is_none()) return vesh::None;
  DotSplit split = rsplit_file_at_dot(*name);
  return split.before.is_some() ? split.after : vesh::None;
}

vesh::Result<Path, StripPrefixError> Path::_strip_prefix(Path base) const {
  vesh::Option<Components> rest = iter_after(components(), base.components());
  if (rest.is_none()) return vesh::Err(StripPrefixError{});
  return vesh::Ok(rest->as_path());
}

bool Path::_starts_with(Path base) const { return iter_after(components(), base.components()).is_some(); }

bool Path::_ends_with(Path child) const {
  return iter_after(components().rev(), child.components().rev()).is_some();
}

PathBuf Path::_join(Path path) const {
  PathBuf buf = to_path_buf();
  buf._push(path);
  return buf;
}

PathBuf Path::_with_file_name(Path file_name) const {
  PathBuf buf = to_path_buf();
  buf._set_file_name(file_name);
  return buf;
}

void PathBuf::_push(Path path) {
  pilv::Vec<u8>& v = inner_.as_mut_vec();
  vesh::Slice<const u8> add = path.as_bytes();
  // A path that views this buffer is copied out first: the buffer is cut
  // before the bytes are appended.
  pilv::Vec<u8> copy;
  const u8* base = v.as_ptr();
  if (!add.is_empty() && add.as_ptr() >= base && add.as_ptr() < base + v.capacity()) {
    copy = pilv::Vec<u8>::from(add);
    add = copy.as_slice();
  }
  bool need_sep = !v.is_empty() && v.as_ptr()[v.len() - 1] != '/';
  if (path.is_absolute()) {
    v.truncate(0);
  } else if (need_sep) {
    v.push('/');
  }
  v.extend_from_slice(add);
}

bool PathBuf::pop() {
  vesh::Option<Path> parent = as_path().parent();
  if (parent.is_none()) return false;
  inner_.as_mut_vec().truncate(parent->as_os_str().len());
  return true;
}

void PathBuf::_set_file_name(Path file_name) {
  // pop cuts the buffer, which `file_name` may view; _push copies such a
  // view before it appends.
  if (as_path().file_name().is_some()) (void)pop();
  _push(file_name);
}

bool PathBuf::set_extension(ffi::OsStr extension) {
  vesh::Option<ffi::OsStr> stem = as_path().file_stem();
  if (stem.is_none()) return false;
  pilv::Vec<u8>& v = inner_.as_mut_vec();
  vesh::Slice<const u8> add = extension.as_bytes();
  pilv::Vec<u8> copy;
  const u8* base = v.as_ptr();
  if (!add.is_empty() && add.as_ptr() >= base && add.as_ptr() < base + v.capacity()) {
    copy = pilv::Vec<u8>::from(add);
    add = copy.as_slice();
  }
  v.truncate(static_cast<usize>(stem->data() + stem->len() - base));
  if (!add.is_empty()) {
    v.reserve_exact(add.len() + 1);
    v.push('.');
    v.extend_from_slice(add);
  }
  return true;
}

}  // namespace nusk::path
