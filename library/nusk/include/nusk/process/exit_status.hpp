// `ExitStatus`: how a child ended, as waiting for it reports.
//
//   nusk::process::ExitStatus s = VORN_TRY(nusk::process::Command("false").status());
//   s.success();   // false
//   s.code();      // Some(1)
//   nusk::println("{}"_f, s);   // "exit code: 1"
//   // A child killed by SIGKILL: code() None, signal() Some(9), "signal: 9".
//   // Debug "ExitStatus(ExitStatus(256))": the raw wait status, in decimal.
//
// `success` is an exit with code 0. The texts: "exit code: {}", "signal: {}"
// (with " (core dumped)" when the child left a core), "stopped (not
// terminated) by signal: {}" and "continued (WIFCONTINUED)"; the last two
// only for statuses made with `from_raw`, since the library's waits never
// ask for stops.
#pragma once

#include "nusk/sys/unix/process/process_inner/exit_status.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::process {

class ExitStatus {
 public:
  explicit constexpr ExitStatus(sys::unix::process::process_inner::ExitStatus inner) : inner_(inner) {}
  // A raw wait status, as waitpid gives it.
  static constexpr ExitStatus from_raw(vesh::i32 raw) {
    return ExitStatus(sys::unix::process::process_inner::ExitStatus(raw));
  }

  constexpr bool success() const { return inner_.success(); }
  // The exit code, None when a signal ended the child.
  constexpr vesh::Option<vesh::i32> code() const { return inner_.code(); }
  // The signal that ended the child, None when it exited.
  constexpr vesh::Option<vesh::i32> signal() const { return inner_.signal(); }
  constexpr bool core_dumped() const { return inner_.core_dumped(); }
  constexpr vesh::Option<vesh::i32> stopped_signal() const { return inner_.stopped_signal(); }
  constexpr bool continued() const { return inner_.continued(); }
  constexpr vesh::i32 into_raw() const { return inner_.into_raw(); }

  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return inner_.display(f); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_tuple("ExitStatus").field(inner_).finish();
  }

  friend constexpr bool operator==(ExitStatus a, ExitStatus b) { return a.inner_ == b.inner_; }

 private:
  sys::unix::process::process_inner::ExitStatus inner_;
};

}  // namespace nusk::process
