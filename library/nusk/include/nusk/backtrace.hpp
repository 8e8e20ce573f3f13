// `Backtrace`: the stack of the calling thread captured as a value, with
// its symbols resolved only when it is first shown.
//
//   auto bt = nusk::backtrace::Backtrace::capture();   // honours VORN_LIB_BACKTRACE
//   if (bt.status() == nusk::backtrace::BacktraceStatus::Captured)
//     nusk::println("{}"_f, bt);     // short: the frames above the capture call
//   nusk::println("{:#}"_f, bt);     // every frame, addresses and hashes too
//   nusk::println("{:?}"_f, bt);     // Backtrace [{ fn: "main", file: "./src/main.cpp", line: 12 }, ...]
//
// `capture` is enabled by VORN_LIB_BACKTRACE (any value but "0"), or
// failing that by VORN_BACKTRACE, decided once per process; `force_capture`
// always captures. A capture costs one stack walk and one allocation per
// frame; resolving names, files and lines happens on the first Display or
// Debug, under the backtrace lock, and is kept. A Backtrace may be shared
// between threads: its capture has a lock of its own.
#pragma once

#include "nusk/backtrace_vn/backtrace.hpp"
#include "nusk/sync/mutex.hpp"
#include "pilv/boxed.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"

namespace nusk::backtrace {

enum class BacktraceStatus : vesh::u8 { Unsupported, Disabled, Captured };

// A file name kept by a captured backtrace.
struct BytesOrWide {
  bool wide = false;
  pilv::Vec<vesh::u8> bytes;
  pilv::Vec<vesh::u16> units;
  // The name as `output_filename` writes it in the short style.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
};

struct BacktraceSymbol {
  // The raw, mangled name.
  vesh::Option<pilv::Vec<vesh::u8>> name;
  vesh::Option<BytesOrWide> filename;
  vesh::Option<vesh::u32> lineno;
  // "{ fn: \"main\", file: \"./src/main.cpp\", line: 12 }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
};

struct BacktraceFrame {
  backtrace_vn::Frame frame;
  // Empty until the backtrace is first shown.
  pilv::Vec<BacktraceSymbol> symbols;
};

struct Capture {
  // The first frame past the capture call itself.
  vesh::usize first_user_frame = 0;
  bool symbols_loaded = false;
  pilv::Vec<BacktraceFrame> frames;

  // Resolves every frame once.
  VORN_EXPORT void resolve();
};

class Backtrace {
 public:
  // A backtrace of the calling thread when VORN_LIB_BACKTRACE (or, when
  // that is unset, VORN_BACKTRACE) asks for one; a disabled one otherwise.
  VORN_EXPORT VORN_NOINLINE static Backtrace capture();
  // A backtrace of the calling thread whatever the environment says.
  VORN_EXPORT VORN_NOINLINE static Backtrace force_capture();
  static Backtrace disabled() { return Backtrace(BacktraceStatus::Disabled); }

  BacktraceStatus status() const { return status_; }

  // "disabled backtrace" or "unsupported backtrace", or the frames: from
  // the caller of the capture in the short style, every frame in the full
  // style with "{:#}".
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  // "<disabled>", "<unsupported>", or "Backtrace " and a list of the
  // symbols of the frames from the capture's caller on.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  explicit Backtrace(BacktraceStatus status) : status_(status) {}
  static Backtrace create(void* marker);

  BacktraceStatus status_;
  vesh::Option<sync::Mutex<Capture>> capture_;
};

}  // namespace nusk::backtrace

namespace vesh::fmt {
template <>
struct Debug<nusk::backtrace::BacktraceStatus> {
  // "Unsupported", "Disabled" or "Captured".
  VORN_EXPORT static Result fmt(nusk::backtrace::BacktraceStatus status, Formatter& f);
};
}  // namespace vesh::fmt
