// Running a C++ program's main under the library's start-up and shut-down.
//
//   #include "nusk/rt/main.hpp"
//
//   int main(int argc, char** argv) {
//     return nusk::rt::start(argc, argv, [] {
//       ...              // the program
//       return 0;        // its exit code; a body returning nothing exits 0
//     });
//   }
//
// Inside the body the process is fully prepared: the standard descriptors
// are open, SIGPIPE is ignored (a write to a closed pipe fails with EPIPE),
// a stack overflow is reported, the thread is named "main". A panic that
// leaves the body is reported once by the panic hook and makes the exit
// code 101. Either way the shut-down sequence runs before `start` returns
// (the at-exit closures; standard output is flushed). The body may take its
// arguments from the capture or from `argc`/`argv` of the enclosing main.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "nusk/rt.hpp"
#include "nusk/sys_common/backtrace/short_backtrace.hpp"
#include "vesh/primitives.hpp"

namespace nusk::rt {

template <class F>
  requires std::is_invocable_v<std::decay_t<F>&>
int start(int argc, char** argv, F&& body) {
  using R = std::invoke_result_t<std::decay_t<F>&>;
  static_assert(std::is_void_v<R> || std::integral<R>, "the body returns an exit code or nothing");
  // Marks where a printed short backtrace ends: the frames below are the
  // library's own start-up.
  auto main = [&]() -> vesh::i32 {
    if constexpr (std::is_void_v<R>) {
      sys_common::backtrace::__vorn_begin_short_backtrace(body);
      return 0;
    } else {
      return static_cast<vesh::i32>(sys_common::backtrace::__vorn_begin_short_backtrace(body));
    }
  };
  return static_cast<int>(lang_start_internal(main, argc, argv));
}

}  // namespace nusk::rt
