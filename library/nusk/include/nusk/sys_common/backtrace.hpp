// The panic-time backtrace decision and the two frames that bound a short
// backtrace.
//
//   using nusk::sys_common::backtrace::VornBacktrace;
//   VornBacktrace mode = nusk::sys_common::backtrace::vorn_backtrace_env();
//   if (mode.is_print()) ...   // print in mode.format()
//
//   // where a panic enters the panic machinery:
//   nusk::sys_common::backtrace::__vorn_end_short_backtrace([&] { vorn_panic_with_hook(...); });
//
// VORN_BACKTRACE is read on the first call only: unset or "0" gives
// `RuntimeDisabled` (no backtrace, but the panic report may point at the
// variable), "full" gives `Print(Full)`, any other value (the empty one
// too) `Print(Short)`. A short backtrace shows only the frames between the
// two markers (the other, `__vorn_begin_short_backtrace`, is in
// backtrace/short_backtrace.hpp), whose names the printer looks for in the
// symbols; they must stay real frames, so they are never inlined and never
// tail-call.
#pragma once

#include <type_traits>
#include <utility>

#include "nusk/sys_common/backtrace/short_backtrace.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys_common::backtrace {

enum class PrintFmt : vesh::u8 { Short, Full };

class VornBacktrace {
 public:
  enum class Kind : vesh::u8 { Print, Disabled, RuntimeDisabled };

  static constexpr VornBacktrace Print(PrintFmt format) { return VornBacktrace(Kind::Print, format); }
  // Backtraces cannot be produced at all.
  static constexpr VornBacktrace Disabled() { return VornBacktrace(Kind::Disabled, PrintFmt::Short); }
  // The user did not ask for one.
  static constexpr VornBacktrace RuntimeDisabled() { return VornBacktrace(Kind::RuntimeDisabled, PrintFmt::Short); }

  constexpr Kind kind() const { return kind_; }
  constexpr bool is_print() const { return kind_ == Kind::Print; }
  // Meaningful for `Print` only.
  constexpr PrintFmt format() const { return format_; }

  friend constexpr bool operator==(VornBacktrace, VornBacktrace) = default;

 private:
  constexpr VornBacktrace(Kind kind, PrintFmt format) : kind_(kind), format_(format) {}
  Kind kind_;
  PrintFmt format_;
};

// What a panic report does about a backtrace, from VORN_BACKTRACE (read
// once per process).
VORN_EXPORT VornBacktrace vorn_backtrace_env();

namespace detail {

// Keeps the call in `f` from becoming a jump, so the marker's frame stays
// on the stack while `f` runs.
VORN_INLINE void keep_frame() { asm volatile("" ::: "memory"); }

}  // namespace detail

// Calls `f()`. Marks where a short backtrace starts: the frames above it
// (the panic machinery) are left out.
template <class F>
VORN_NOINLINE decltype(auto) __vorn_end_short_backtrace(F&& f) {
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    f();
    detail::keep_frame();
  } else {
    decltype(auto) r = f();
    detail::keep_frame();
    return r;
  }
}

}  // namespace nusk::sys_common::backtrace
