// Paths as Unix-domain socket addresses and back, and their Debug form.

#include "nusk/sys/unix/ext/net/socket_addr.hpp"

#include <cstddef>

#include "nusk/sys/unix/memchr.hpp"
#include "vesh/ascii/escape_default.hpp"

namespace nusk::sys::unix::ext::net {

namespace {

// Where the path bytes start: after the family.
constexpr usize PATH_OFFSET = offsetof(::sockaddr_un, sun_path);
// With these sizes the longest accepted path is 107 bytes, which with its NUL fills sun_path.
static_assert(PATH_OFFSET == 2 && sizeof(::sockaddr_un::sun_path) == 108);

}  // namespace

io::Result<std::pair<::sockaddr_un, ::socklen_t>> sockaddr_un(path::Path path) {
  vesh::Slice<const u8> bytes = path.as_bytes();
  if (memchr::memchr(0, bytes).is_some())
    return vesh::Err(io::Error(io::ErrorKind::InvalidInput, "paths may not contain interior null bytes"));
  ::sockaddr_un addr;
  // The zero fill also supplies the NUL after the path, as the copy below brings none.
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The terminating NUL must fit as well.
  if (bytes.len() >= sizeof addr.sun_path)
    return vesh::Err(io::Error(io::ErrorKind::InvalidInput, "path must be shorter than SUN_LEN"));
  if (!bytes.is_empty()) std::memcpy(addr.sun_path, bytes.as_ptr(), bytes.len());
  // The length counts the family, the path and its NUL: a 6-byte path gives 2 + 6 + 1 = 9. An
  // empty path gives just 2, which kind() reads as unnamed.
  usize len = bytes.is_empty() ? PATH_OFFSET : PATH_OFFSET + bytes.len() + 1;
  return vesh::Ok(std::pair<::sockaddr_un, ::socklen_t>(addr, static_cast<::socklen_t>(len)));
}

io::Result<SocketAddr> SocketAddr::from_parts(const ::sockaddr_un& addr, ::socklen_t len) {
  // Length 0 means no address was written, so the family is not looked at; storing 2 makes the
  // result unnamed.
  if (len == 0) return vesh::Ok(SocketAddr(addr, static_cast<::socklen_t>(PATH_OFFSET)));
  if (addr.sun_family != AF_UNIX)
    return vesh::Err(io::Error(io::ErrorKind::InvalidInput, "file descriptor did not correspond to a Unix socket"));
  return vesh::Ok(SocketAddr(addr, len));
}

// The stored length may exceed the structure, so it is capped before the family is taken off. A
// length of 9 gives 7 path bytes, the NUL included; 2 or less gives 0.
usize SocketAddr::path_len() const {
  usize len = len_ < sizeof addr_ ? len_ : sizeof addr_;
  return len > PATH_OFFSET ? len - PATH_OFFSET : 0;
}

// The empty case must come first, because a zeroed sun_path would otherwise pass for an abstract
// name.
SocketAddr::Kind SocketAddr::kind() const {
  if (path_len() == 0) return Kind::Unnamed;
  if (addr_.sun_path[0] == 0) return Kind::Abstract;
  return Kind::Pathname;
}

vesh::Option<path::Path> SocketAddr::as_pathname() const& {
  if (kind() != Kind::Pathname) return vesh::None;
  // Without the terminating NUL.
  const u8* bytes = reinterpret_cast<const u8*>(addr_.sun_path);
  return path::Path(ffi::OsStr::from_bytes(vesh::Slice<const u8>(bytes, path_len() - 1)));
}

// The slice points into this object and must not outlive it.
vesh::Option<vesh::Slice<const u8>> SocketAddr::as_abstract_name() const& {
  if (kind() != Kind::Abstract) return vesh::None;
  const u8* bytes = reinterpret_cast<const u8*>(addr_.sun_path);
  // Skips the leading zero byte that marks an abstract name. The length alone ends the name, so
  // later zero bytes belong to it.
  return vesh::Slice<const u8>(bytes + 1, path_len() - 1);
}

vesh::fmt::Result SocketAddr::debug(vesh::fmt::Formatter& f) const {
  switch (kind()) {
    case Kind::Unnamed:
      return f.write_str("(unnamed)");
    case Kind::Abstract: {
      VORN_TRY(f.write_str("\""));
      vesh::Slice<const u8> name = *as_abstract_name();
      // Abstract names can hold arbitrary bytes, hence the escaping.
      for (u8 b : name) {
        vesh::ascii::EscapeDefault e = vesh::ascii::escape_default(b);
        VORN_TRY(e.display(f));
      }
      return f.write_str("\" (abstract)");
    }
    case Kind::Pathname:
      break;
  }
  VORN_TRY(as_pathname()->debug(f));
  return f.write_str(" (pathname)");
}

}  // namespace nusk::sys::unix::ext::net
