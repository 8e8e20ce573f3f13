// The panic handler: reports a panic on descriptor 2 and ends the process.
//
// Panics do not unwind yet: the handler writes the report line and aborts.

#include <cstdlib>
#include <unistd.h>

#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/fmt/write.hpp"
#include "vesh/panic/panic_info.hpp"
#include "vesh/panicking.hpp"

namespace {

// Writes straight to descriptor 2 and ignores every error.
struct StderrRaw {
  vesh::fmt::Result write_str(vesh::str s) {
    const vesh::u8* p = s.as_ptr();
    vesh::usize left = s.len();
    while (left > 0) {
      ssize_t n = ::write(2, p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<vesh::usize>(n);
    }
    return vesh::Ok();
  }
};

}  // namespace

extern "C" void vorn_begin_unwind(const vesh::panic::PanicInfo* info) {
  using namespace vesh;
  StderrRaw out;
  const panic::Location& loc = info->location().unwrap();
  str file = loc.file();
  u32 line = loc.line();
  u32 col = loc.column();
  Option<const fmt::Arguments&> message = info->message();
  const fmt::Arguments empty = fmt::Arguments::new_const({});
  const fmt::Arguments& msg = message.is_some() ? *message : empty;
  const str pieces[] = {"thread '<unnamed>' panicked at '", "', ", ":", ":", "\n"};
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(msg), fmt::argument<fmt::Display>(file),
                                  fmt::argument<fmt::Display>(line), fmt::argument<fmt::Display>(col)};
  (void)fmt::write(fmt::WriteRef(out), fmt::Arguments(pieces, args));
  std::abort();
}
