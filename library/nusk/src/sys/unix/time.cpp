// The Debug forms of the clock points and the clock's failure panic.

#include "nusk/sys/unix/time.hpp"

#include <cerrno>
#include <cstring>

#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/result.hpp"

namespace nusk::sys::unix::time {

namespace {

using vesh::str;
namespace fmt = vesh::fmt;

// "{name} { tv_sec: {}, tv_nsec: {} }", the fields formatted with the
// caller's options.
fmt::Result debug_timespec(str name, const Timespec& t, fmt::Formatter& f) {
  if (f.write_str(name).is_err() || f.write_str(" { tv_sec: ").is_err()) return vesh::Err(fmt::Error{});
  if (fmt::Display<i64>::fmt(t.tv_sec(), f).is_err() || f.write_str(", tv_nsec: ").is_err())
    return vesh::Err(fmt::Error{});
  if (fmt::Display<i64>::fmt(t.tv_nsec(), f).is_err()) return vesh::Err(fmt::Error{});
  return f.write_str(" }");
}

// The operating-system error of a failed clock read, shown as an I/O error
// of that code shows. Only the codes clock_gettime can give are named.
struct ClockError {
  int code;

  fmt::Result debug(fmt::Formatter& f) const {
    str kind = code == EPERM ? str("PermissionDenied") : code == EINVAL ? str("InvalidInput") : str("Other");
    char buf[128];
    const char* message = ::strerror_r(code, buf, sizeof buf);
    const str pieces[] = {"Os { code: ", ", kind: ", ", message: ", " }"};
    const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(code), fmt::argument<fmt::Display>(kind),
                                    fmt::argument<fmt::Debug>(message)};
    return f.write_fmt(fmt::Arguments(pieces, args));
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
