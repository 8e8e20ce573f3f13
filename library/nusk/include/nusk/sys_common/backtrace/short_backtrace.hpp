// The frame that marks where a short backtrace ends: the library enters user
// code (the body of a spawned thread, a program's main) through it.
//
//   auto result = __vorn_begin_short_backtrace([&] { return user_main(); });
//
// The backtrace printer stops at the first frame whose symbol contains
// "__vorn_begin_short_backtrace", so the frames of the library's own start-up
// below it are left out. The function is never inlined and does something
// after the call, so that its frame survives optimisation (no tail call).
#pragma once

#include <type_traits>
#include <utility>

#include "vesh/config.hpp"

namespace nusk::sys_common::backtrace {

template <class F>
VORN_NOINLINE std::invoke_result_t<F&> __vorn_begin_short_backtrace(F&& f) {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    f();
    __asm__ volatile("" ::: "memory");
  } else {
    R result = f();
    __asm__ volatile("" ::: "memory");
    return result;
  }
}

}  // namespace nusk::sys_common::backtrace
