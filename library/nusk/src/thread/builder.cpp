// The thread builder's Debug form and the panic of a failed spawn.

#include "nusk/thread/builder.hpp"

#include <cerrno>
#include <cstring>

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"

namespace nusk::thread {

namespace {

namespace fmt = vesh::fmt;

// The error of pthread_create in the Debug form of an operating-system I/O
// error; only the codes pthread_create gives are named.
struct SpawnError {
  int code;

  fmt::Result debug(fmt::Formatter& f) const {
    vesh::str kind = code == EAGAIN   ? vesh::str("WouldBlock")
                     : code == EPERM  ? vesh::str("PermissionDenied")
                     : code == EINVAL ? vesh::str("InvalidInput")
                                      : vesh::str("Other");
    char buf[128];
    const char* message = ::strerror_r(code, buf, sizeof buf);
    return f.debug_struct("Os")
        .field("code", code)
        .field("kind", fmt::ArgumentV1::new_(&kind, [](const void* k, fmt::Formatter& g) {
          return g.write_str(*static_cast<const vesh::str*>(k));
        }))
        .field("message", message)
        .finish();
  }
};

}  // namespace

namespace detail {

void spawn_failed(int code, vesh::panic::Location loc) {
  vesh::result::unwrap_failed_with("failed to spawn thread", SpawnError{code}, loc);
}

}  // namespace detail

fmt::Result Builder::debug(fmt::Formatter& f) const {
  return f.debug_struct("Builder").field("name", name_).field("stack_size", stack_size_).finish();
}

}  // namespace nusk::thread
