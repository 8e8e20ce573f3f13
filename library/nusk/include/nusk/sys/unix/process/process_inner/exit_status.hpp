// The platform `ExitStatus`: the raw wait status of a child, as waitpid
// gives it, and its decoding.
//
//   using nusk::sys::unix::process::process_inner::ExitStatus;
//   ExitStatus s(3 << 8);
//   s.code();      // Some(3)
//   s.success();   // false
//   // Display "exit code: 3"; Debug "ExitStatus(768)"
//   ExitStatus(9).signal();   // Some(9); Display "signal: 9"
//
// | status                     | meaning                  | Display                                 |
// |----------------------------|--------------------------|-----------------------------------------|
// | low 7 bits 0               | exited, code in bits 8-15 | "exit code: {code}"                     |
// | low 7 bits neither 0 nor   | killed by that signal;   | "signal: {n}", then " (core dumped)"    |
// | 0x7f                       | bit 7: a core was dumped | when bit 7 is set                       |
// | low byte 0x7f              | stopped, signal in 8-15  | "stopped (not terminated) by signal: {n}" |
// | 0xffff                     | continued                | "continued (WIFCONTINUED)"              |
//
// `success` is an exit with code 0: bits 0-6 and 8-15 all 0. Stops and
// continues are only reported by waits that ask for them, which this
// library's never do; they arise here from statuses made with `from_raw`.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::process::process_inner {

using vesh::i32;

class ExitStatus {
 public:
  constexpr explicit ExitStatus(i32 raw) : raw_(raw) {}

  constexpr bool exited() const { return (raw_ & 0x7f) == 0; }
  constexpr bool success() const { return (raw_ & 0xff7f) == 0; }
  constexpr vesh::Option<i32> code() const {
    if (!exited()) return vesh::None;
    return (raw_ >> 8) & 0xff;
  }
  // The signal that ended the child.
  constexpr vesh::Option<i32> signal() const {
    if (!signaled()) return vesh::None;
    return raw_ & 0x7f;
  }
  constexpr bool core_dumped() const { return signaled() && (raw_ & 0x80) != 0; }
  // The signal that stopped the child.
  constexpr vesh::Option<i32> stopped_signal() const {
    if ((raw_ & 0xff) != 0x7f) return vesh::None;
    return (raw_ >> 8) & 0xff;
  }
  constexpr bool continued() const { return raw_ == 0xffff; }
  constexpr i32 into_raw() const { return raw_; }

  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.debug_tuple("ExitStatus").field(raw_).finish(); }

  friend constexpr bool operator==(ExitStatus a, ExitStatus b) { return a.raw_ == b.raw_; }

 private:
  constexpr bool signaled() const { return (raw_ & 0x7f) != 0 && (raw_ & 0x7f) != 0x7f; }

  i32 raw_;
};

}  // namespace nusk::sys::unix::process::process_inner
