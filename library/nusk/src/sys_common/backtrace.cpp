// The panic-time backtrace decision.

#include "nusk/sys_common/backtrace.hpp"

#include "nusk/sys_common/backtrace/printer.hpp"

#include <atomic>
#include <cstring>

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
  vesh::Option<vesh::Slice<const vesh::u8>> value = detail::env_var("VORN_BACKTRACE");
  auto is = [&](const char* text) {
    return value->len() == std::strlen(text) && std::memcmp(value->as_ptr(), text, value->len()) == 0;
  };
  if (value.is_none() || is("0"))
    word = 1;
  else if (is("full"))
    word = 3;
  else
    word = 2;
  DECISION.store(word, std::memory_order_seq_cst);
  return from_word(word);
}

}  // namespace nusk::sys_common::backtrace
