// Running a C++ program's main under the library's start-up and shut-down.
//
//   #include "nusk/rt/main.hpp"
//
//   int main() {
//     return nusk::rt::start([]() -> nusk::Result<void, nusk::io::Error> {
//       for (const nusk::String& a : nusk::env::args()) ...   // the arguments
//       VORN_TRY(nusk::io::stdout().write_all(greeting));     // the program
//       return nusk::Ok();
//     });
//   }
//
// `start(argc, argv, body)` is the same for a main that has its arguments
// at hand: the library captured them when it was loaded either way.
//
// The body returns its exit code, nothing (exit code 0), or a
// `Result<void, E>` whose error has a Debug form: Ok exits 0; an Err prints
// "Error: {:?}" and a newline on standard error and exits 1, so `VORN_TRY`
// works in the body as in any function that returns a Result.
//
// Inside the body the process is fully prepared: the standard descriptors
// are open, SIGPIPE is ignored (a write to a closed pipe fails with EPIPE),
// a stack overflow is reported, the thread is named "main". A panic that
// leaves the body is reported once by the panic hook and makes the exit
// code 101. Either way the shut-down sequence runs before `start` returns
// (the at-exit closures; standard output is flushed; nusk::env::args() is
// empty from then on).
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "nusk/rt.hpp"
#include "nusk/sys_common/backtrace/short_backtrace.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"

namespace nusk::rt {

namespace detail {

template <class R>
inline constexpr bool is_void_result = false;
template <class E>
inline constexpr bool is_void_result<vesh::Result<void, E>> = true;

// Prints "Error: {:?}\n" of the body's error on standard error.
VORN_EXPORT void report_error(vesh::fmt::ArgumentV1 error);

// The exit code of the process: 1 for a body that failed.
inline constexpr vesh::i32 ERROR_EXIT_CODE = 1;

}  // namespace detail

template <class F>
  requires std::is_invocable_v<std::decay_t<F>&>
int start(int argc, char** argv, F&& body) {
  using R = std::invoke_result_t<std::decay_t<F>&>;
  static_assert(std::is_void_v<R> || std::integral<R> || detail::is_void_result<R>,
                "the body returns an exit code, nothing, or a Result<void, E>");
  // Marks where a printed short backtrace ends: the frames below are the
  // library's own start-up.
  auto main = [&]() -> vesh::i32 {
    if constexpr (std::is_void_v<R>) {
      sys_common::backtrace::__vorn_begin_short_backtrace(body);
      return 0;
    } else if constexpr (std::integral<R>) {
      return static_cast<vesh::i32>(sys_common::backtrace::__vorn_begin_short_backtrace(body));
    } else if constexpr (detail::is_void_result<R>) {
      using E = typename R::error_type;
      static_assert(vesh::fmt::Implements<vesh::fmt::Debug, E>,
                    "the error of the body's Result is printed with Debug: give it a debug member");
      R result = sys_common::backtrace::__vorn_begin_short_backtrace(body);
      if (result.is_ok()) return 0;
      detail::report_error(vesh::fmt::argument<vesh::fmt::Debug>(result.error_unchecked()));
      return detail::ERROR_EXIT_CODE;
    } else {
      return 0;  // refused by the assertion above
    }
  };
  return static_cast<int>(lang_start_internal(main, argc, argv));
}

// The same, with the arguments the library captured at load time.
template <class F>
  requires std::is_invocable_v<std::decay_t<F>&>
int start(F&& body) {
  return start(0, nullptr, std::forward<F>(body));
}

}  // namespace nusk::rt
