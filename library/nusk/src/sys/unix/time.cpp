// The Debug forms of the clock points and the clock's failure panic.

#include "nusk/sys/unix/time.hpp"

#include "nusk/io/error.hpp"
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

}  // namespace

void clock_gettime_failed(int errno_value) {
  vesh::result::unwrap_failed_with(vesh::result::UNWRAP_ERR_MESSAGE, io::Error::from_raw_os_error(errno_value),
                                   vesh::panic::Location::caller());
}

namespace inner {

fmt::Result Instant::debug(fmt::Formatter& f) const { return debug_timespec("Instant", t_, f); }
fmt::Result SystemTime::debug(fmt::Formatter& f) const { return debug_timespec("SystemTime", t_, f); }

}  // namespace inner

}  // namespace nusk::sys::unix::time
