// Last-resort output on descriptor 2 and the fatal runtime error.

#include "nusk/sys_common/util.hpp"

#include <cerrno>
#include <unistd.h>

#include "nusk/sys/unix/abort_internal.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/fmt/write.hpp"

namespace nusk::sys_common::util {

namespace {

// The raw, unbuffered standard-error writer: a write that fails stops the
// text but reports nothing, since nobody is left to report it to.
struct StderrRaw {
  vesh::fmt::Result write_str(vesh::str s) {
    const vesh::u8* p = s.as_ptr();
    vesh::usize left = s.len();
    while (left > 0) {
      ssize_t n = ::write(2, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return vesh::Err(vesh::fmt::Error{});
      p += n;
      left -= static_cast<vesh::usize>(n);
    }
    return vesh::Ok();
  }
};

}  // namespace

void dumb_print(const vesh::fmt::Arguments& args) {
  StderrRaw out;
  (void)vesh::fmt::write(vesh::fmt::WriteRef(out), args);
}

void abort(const vesh::fmt::Arguments& args) {
  const vesh::str pieces[] = {"fatal runtime error: ", "\n"};
  const vesh::fmt::ArgumentV1 argv[] = {vesh::fmt::argument<vesh::fmt::Display>(args)};
  dumb_print(vesh::fmt::Arguments(pieces, argv));
  sys::unix::abort_internal();
}

}  // namespace nusk::sys_common::util
