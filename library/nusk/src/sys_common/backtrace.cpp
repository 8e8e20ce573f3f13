// The panic-time backtrace decision.

#include "nusk/sys_common/backtrace.hpp"

#include "nusk/sys_common/backtrace/printer.hpp"

#include <atomic>

#include "nusk/sys/unix/os/env.hpp"

namespace nusk::sys_common::backtrace {

namespace {

// 0 until decided, then 1 RuntimeDisabled, 2 Print(Short), 3 Print(Full).
// Two threads deciding at once read the same variable and store the same
// word, so no lock is needed.
std::atomic<vesh::u8> DECISION{0};

VornBacktrace from_word(vesh::u8 word) {
  switch (word) {
    case 2:
      return VornBacktrace::Print(PrintFmt::Short);
    case 3:
      return VornBacktrace::Print(PrintFmt::Full);
    default:
      return VornBacktrace::RuntimeDisabled();
  }
}

}  // namespace

VornBacktrace vorn_backtrace_env() {
  vesh::u8 word = DECISION.load(std::memory_order_relaxed);
  if (VORN_LIKELY(word != 0)) return from_word(word);
  // Through the environment lock, like every read of the library: a
  // set_var on another thread cannot free the value while it is compared.
  // The name holds no NUL, so the read cannot fail.
  vesh::Option<ffi::OsString> value = sys::unix::os::getenv("VORN_BACKTRACE").unwrap();
  if (value.is_none() || value->as_os_str() == "0")
    word = 1;
  else if (value->as_os_str() == "full")
    word = 3;
  else
    word = 2;
  DECISION.store(word, std::memory_order_seq_cst);
  return from_word(word);
}

}  // namespace nusk::sys_common::backtrace
