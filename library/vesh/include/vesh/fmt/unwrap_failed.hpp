// The panic of `Result::unwrap` and `Result::expect`: "{msg}: {error:?}".
//
// Included at the end of vesh/result.hpp. It only declares what it needs of
// the formatting engine, so Result stays usable by the engine itself.
#pragma once

#include <concepts>

#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/core.hpp"

namespace vesh::fmt {
// Also declared by vesh/fmt/error.hpp, which may be the header in progress.
using Result = result::Result<void, Error>;
class Formatter;
template <class T>
struct Debug;
}  // namespace vesh::fmt

namespace vesh::result {

using DebugFunction = fmt::Result (*)(const void*, fmt::Formatter&);

// Panics with "{msg}: {error:?}", where `debug` formats `error`.
[[noreturn]] VORN_EXPORT VORN_COLD void unwrap_failed(str msg, const void* error, DebugFunction debug,
                                                      panic::Location loc = panic::Location::caller());

template <class E>
[[noreturn]] VORN_NOINLINE void unwrap_failed_with(str msg, const E& error, panic::Location loc) {
  DebugFunction debug = [](const void* value, fmt::Formatter& f) -> fmt::Result {
    const E& e = *static_cast<const E*>(value);
    // An error with its own `debug` (every error of the library) needs no
    // formatting header, so `from_utf8(bytes).unwrap()` compiles with
    // vesh/str.hpp alone; any other error uses its Debug trait, from
    // vesh/fmt/traits.hpp or the header that specialises it.
    if constexpr (requires(const E& x, fmt::Formatter& g) {
                    { x.debug(g) } -> std::same_as<fmt::Result>;
                  })
      return e.debug(f);
    else
      return fmt::Debug<E>::fmt(e, f);
  };
  unwrap_failed(msg, &error, debug, loc);
}

}  // namespace vesh::result
