// The Debug forms of the clock points and the clock's failure panic.

#include "nusk/sys/unix/time.hpp"

#include <cerrno>
#include <cstring>

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/result.hpp"

namespace nusk::sys::unix::time {

namespace {

using vesh::str;
namespace fmt = vesh::fmt;

// The raw C fields, so a reading can be compared with other tools' output.
fmt::Result debug_timespec(str name, const Timespec& t, fmt::Formatter& f) {
  i64 sec = t.tv_sec(), nsec = t.tv_nsec();
  return f.debug_struct(name).field("tv_sec", sec).field("tv_nsec", nsec).finish();
}

// The operating-system error of a failed clock read, shown as an I/O error
// of that code shows. Only the codes clock_gettime can give are named.
struct ClockError {
  int code;

  fmt::Result debug(fmt::Formatter& f) const {
    str kind = code == EPERM ? str("PermissionDenied") : code == EINVAL ? str("InvalidInput") : str("Other");
    char buf[128];
    const char* message = ::strerror_r(code, buf, sizeof buf);
    return f.debug_struct("Os")
        .field("code", code)
        .field("kind", fmt::ArgumentV1::new_(&kind, [](const void* k, fmt::Formatter& g) {
          return g.write_str(*static_cast<const str*>(k));
        }))
        .field("message", message)
        .finish();
  }
};

}  // namespace

void clock_gettime_failed(int errno_value) {
  vesh::result::unwrap_failed_with(vesh::result::UNWRAP_ERR_MESSAGE, ClockError{errno_value},
                                   vesh::panic::Location::caller());
}

namespace inner {

fmt::Result Instant::debug(fmt::Formatter& f) const { return debug_timespec("Instant", t_, f); }
fmt::Result SystemTime::debug(fmt::Formatter& f) const { return debug_timespec("SystemTime", t_, f); }

}  // namespace inner

}  // namespace nusk::sys::unix::time
