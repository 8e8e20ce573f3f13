// Last-resort output on descriptor 2, the fatal runtime error and the
// stack-overflow report.

#include "nusk/sys_common/util.hpp"

#include <atomic>
#include <cerrno>
#include <unistd.h>

#include "nusk/sys/unix/abort_internal.hpp"
#include "nusk/sys_common/thread_info.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/fmt/write.hpp"

namespace nusk::sys_common::util {

namespace {

// `write`, called through an address the dynamic loader fills in when it
// loads the library. A direct call goes through the lazily bound PLT, and
// its first use enters the loader's symbol lookup, whose register save area
// alone takes kilobytes: too much on the stack-overflow handler's 8 KiB
// alternate stack, where this writer may be called first. An atomic keeps
// the compiler from turning the call back into a direct one.
using WriteFn = ssize_t (*)(int, const void*, size_t);
constinit std::atomic<WriteFn> WRITE{&::write};

// The raw, unbuffered standard-error writer: a write that fails stops the
// text but reports nothing, since nobody is left to report it to.
struct StderrRaw {
  vesh::fmt::Result write_str(vesh::str s) {
    const vesh::u8* p = s.as_ptr();
    vesh::usize left = s.len();
    while (left > 0) {
      ssize_t n = WRITE.load(std::memory_order_relaxed)(2, p, left);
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
  // Plain text needs no formatter; the stack-overflow handler's small
  // alternate stack depends on that.
  vesh::Option<vesh::str> text = args.as_str();
  if (text.is_some()) {
    (void)out.write_str(*text);
    return;
  }
  (void)vesh::fmt::write(vesh::fmt::WriteRef(out), args);
}

void abort(const vesh::fmt::Arguments& args) {
  vesh::Option<vesh::str> text = args.as_str();
  if (text.is_some()) {
    StderrRaw out;
    (void)out.write_str("fatal runtime error: ");
    (void)out.write_str(*text);
    (void)out.write_str("\n");
  } else {
    const vesh::str pieces[] = {"fatal runtime error: ", "\n"};
    const vesh::fmt::ArgumentV1 argv[] = {vesh::fmt::argument<vesh::fmt::Display>(args)};
    dumb_print(vesh::fmt::Arguments(pieces, argv));
  }
  sys::unix::abort_internal();
}

void report_overflow() {
  vesh::Option<vesh::str> name = thread_info::peek_thread_name();
  const vesh::str shown = name.is_some() ? *name : vesh::str("<unknown>");
  // Written piece by piece, without a formatter: this runs on the handler's
  // small alternate stack.
  StderrRaw out;
  (void)out.write_str("\nthread '");
  (void)out.write_str(shown);
  (void)out.write_str("' has overflowed its stack\n");
}

}  // namespace nusk::sys_common::util
