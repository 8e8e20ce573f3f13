// Captured backtraces: the capture decision, the walk and the lazy
// resolution.

#include "nusk/backtrace.hpp"

#include <atomic>
#include <cstring>

#include "nusk/backtrace_vn/print.hpp"
#include "nusk/backtrace_vn/symbolize.hpp"
#include "nusk/sys_common/backtrace/printer.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/fmt/num.hpp"

namespace nusk::backtrace {

using namespace vesh::literals;
using sys_common::backtrace::PrintFmt;

namespace {

// 0 until decided, then 1 disabled, 2 enabled.
constinit std::atomic<vesh::u8> ENABLED{0};

// Whether `name` is set to valid UTF-8, and if so whether it asks for
// backtraces (anything but "0").
vesh::Option<bool> wants_backtrace(const char* name) {
  // None covers both an unset variable and one that is not UTF-8, so the caller can go on to its
  // next variable. The comparison is exact: "00" or "false" still asks for backtraces.
  vesh::Option<ffi::OsString> value = sys_common::backtrace::detail::env_var(name);
  if (value.is_none() || value->to_str().is_none()) return vesh::None;
  return !(value->as_os_str() == "0");
}

// The first call reads the environment and later calls reuse the answer, so changing a variable
// afterwards has no effect. The library variable wins when it is usable: "0" there and "1" in
// VORN_BACKTRACE gives false. Relaxed order is enough because the byte carries the whole answer;
// threads racing here each work it out and store it.
bool enabled() {
  const vesh::u8 word = ENABLED.load(std::memory_order_relaxed);
  if (word != 0) return word == 2;
  vesh::Option<bool> answer = wants_backtrace("VORN_LIB_BACKTRACE");
  if (answer.is_none()) answer = wants_backtrace("VORN_BACKTRACE");
  const bool on = answer.unwrap_or(false);
  ENABLED.store(on ? 2 : 1, std::memory_order_relaxed);
  return on;
}

// Holds the bytes of the working directory that path() builds its result over, so keep this object
// alive for as long as that path is in use.
struct Cwd {
  vesh::Option<pilv::Vec<vesh::u8>> bytes = sys_common::backtrace::detail::current_dir();
  vesh::Option<path::Path> path() const {
    if (bytes.is_none()) return vesh::None;
    return path::Path(ffi::OsStr::from_bytes(bytes->as_slice()));
  }
};

// `wide` selects which of the two buffers is meaningful. The result is a view of `file`, which
// must outlive it.
backtrace_vn::BytesOrWideString borrow(const BytesOrWide& file) {
  if (file.wide) return backtrace_vn::BytesOrWideString::wide(file.units.as_slice());
  return backtrace_vn::BytesOrWideString::bytes(file.bytes.as_slice());
}

// What print_path needs, passed through BacktraceFmt as an untyped pointer. It must live until the
// last frame is printed.
struct PathData {
  PrintFmt format;
  vesh::Option<path::Path> cwd;
};

vesh::fmt::Result print_path(void* data, vesh::fmt::Formatter& f, backtrace_vn::BytesOrWideString file) {
  const PathData& d = *static_cast<const PathData*>(data);
  return sys_common::backtrace::output_filename(f, file, d.format, d.cwd);
}

}  // namespace

vesh::fmt::Result BytesOrWide::debug(vesh::fmt::Formatter& f) const {
  Cwd cwd;
  return sys_common::backtrace::output_filename(f, borrow(*this), PrintFmt::Short, cwd.path());
}

// A missing name is printed as <unknown>, while a missing file or line is left out together with
// its label.
vesh::fmt::Result BacktraceSymbol::debug(vesh::fmt::Formatter& f) const {
  VORN_TRY(f.write_str("{ "));
  if (name.is_some())
    VORN_TRY(vesh::fmt::write(f, "fn: \"{:#}\""_f, backtrace_vn::symbolize::SymbolName(name->as_slice())));
  else
    VORN_TRY(f.write_str("fn: <unknown>"));
  if (filename.is_some()) VORN_TRY(vesh::fmt::write(f, ", file: \"{:?}\""_f, *filename));
  if (lineno.is_some()) VORN_TRY(vesh::fmt::write(f, ", line: {:?}"_f, *lineno));
  return f.write_str(" }");
}

// Fills in the symbols of every frame on first use. The flag makes later calls return at once; a
// second pass would push each symbol again. Callers in this file hold the capture's mutex, and the
// backtrace lock is taken after it, so keep that order.
void Capture::resolve() {
  if (symbols_loaded) return;
  symbols_loaded = true;
  sys_common::backtrace::LockGuard guard;
  for (BacktraceFrame& frame : frames) {
    // The callback may run several times for one frame, as with inlined calls, and each run adds a
    // symbol. Name and file are put into vectors of the symbol's own, so they do not depend on `s`
    // after the callback.
    backtrace_vn::resolve_frame_unsynchronized(frame.frame, [&](const backtrace_vn::symbolize::Symbol& s) {
      BacktraceSymbol symbol;
      vesh::Option<backtrace_vn::symbolize::SymbolName> n = s.name();
      if (n.is_some()) symbol.name = pilv::Vec<vesh::u8>::from(n->as_bytes());
      vesh::Option<vesh::Slice<const vesh::u8>> file = s.filename_raw();
      if (file.is_some()) symbol.filename = BytesOrWide{false, pilv::Vec<vesh::u8>::from(*file), {}};
      symbol.lineno = s.lineno();
      frame.symbols.push(std::move(symbol));
    });
  }
}

Backtrace Backtrace::capture() {
  if (!enabled()) return disabled();
  // The function's own address is the marker by which create() recognises its frame and leaves it
  // and the frames above it out of short output.
  return create(reinterpret_cast<void*>(&Backtrace::capture));
}

Backtrace Backtrace::force_capture() { return create(reinterpret_cast<void*>(&Backtrace::force_capture)); }

// Records the frames only; symbols are looked up when the backtrace is first printed, which keeps
// capturing cheap.
Backtrace Backtrace::create(void* marker) {
  Capture capture;
  vesh::Option<vesh::usize> start;
  {
    // The unsynchronized walk relies on this lock, and the inner scope releases it as soon as the
    // walk ends.
    sys_common::backtrace::LockGuard guard;
    backtrace_vn::trace_unsynchronized([&](const backtrace_vn::Frame& frame) {
      // A frame passed in by the walk reads from the unwinder's context, which is valid only
      // during the callback, so a clone is stored.
      capture.frames.push(BacktraceFrame{frame.clone(), {}});
      // The push comes first, so the length is already the index of the frame after the marker.
      // With create() at 0 and capture() at 1, the length is 2 and output starts at the caller.
      // Only the first match counts.
      if (start.is_none() && frame.symbol_address() == marker) start = capture.frames.len();
      return true;
    });
  }
  if (capture.frames.is_empty()) return Backtrace(BacktraceStatus::Unsupported);
  // If the marker was never met, for instance because the call was inlined, output starts at frame
  // 0 and nothing is hidden.
  capture.first_user_frame = start.unwrap_or(0);
  Backtrace bt(BacktraceStatus::Captured);
  bt.capture_ = sync::Mutex<Capture>(std::move(capture));
  return bt;
}

vesh::fmt::Result Backtrace::display(vesh::fmt::Formatter& f) const {
  if (status_ == BacktraceStatus::Unsupported) return f.write_str("unsupported backtrace");
  if (status_ == BacktraceStatus::Disabled) return f.write_str("disabled backtrace");
  // capture_ is filled only for the Captured status, so the two checks above must come first. The
  // mutex also lets this const method resolve symbols in place.
  auto guard = capture_->lock().unwrap();
  Capture& c = *guard;
  c.resolve();
  const bool full = f.alternate();
  const PrintFmt format = full ? PrintFmt::Full : PrintFmt::Short;
  Cwd cwd;
  PathData paths{format, cwd.path()};
  backtrace_vn::BacktraceFmt bt(f, format, &paths, &print_path);
  VORN_TRY(bt.add_context());
  // The full format also shows the capture's own frames, which the short one skips.
  const vesh::usize first = full ? 0 : c.first_user_frame;
  for (vesh::usize i = first; i < c.frames.len(); ++i) {
    const BacktraceFrame& frame = c.frames.as_ptr()[i];
    // One formatter serves all symbols of the frame, so only the first line gets a frame number.
    backtrace_vn::BacktraceFrameFmt out = bt.frame();
    if (frame.symbols.is_empty()) {
      VORN_TRY(out.print_raw(frame.frame.ip(), vesh::None, vesh::None, vesh::None));
      continue;
    }
    for (const BacktraceSymbol& symbol : frame.symbols) {
      vesh::Option<backtrace_vn::symbolize::SymbolName> name;
      if (symbol.name.is_some()) name = backtrace_vn::symbolize::SymbolName(symbol.name->as_slice());
      vesh::Option<backtrace_vn::BytesOrWideString> file;
      if (symbol.filename.is_some()) file = borrow(*symbol.filename);
      VORN_TRY(out.print_raw(frame.frame.ip(), name, file, symbol.lineno));
    }
  }
  return bt.finish();
}

vesh::fmt::Result Backtrace::debug(vesh::fmt::Formatter& f) const {
  if (status_ == BacktraceStatus::Unsupported) return f.write_str("<unsupported>");
  if (status_ == BacktraceStatus::Disabled) return f.write_str("<disabled>");
  auto guard = capture_->lock().unwrap();
  Capture& c = *guard;
  c.resolve();
  VORN_TRY(f.write_str("Backtrace "));
  auto list = f.debug_list();
  for (vesh::usize i = c.first_user_frame; i < c.frames.len(); ++i) {
    const BacktraceFrame& frame = c.frames.as_ptr()[i];
    // Frames without an address are skipped, and frames without symbols add no entry to the list.
    if (frame.frame.ip() == nullptr) continue;
    for (const BacktraceSymbol& symbol : frame.symbols) list.entry(symbol);
  }
  return list.finish();
}

}  // namespace nusk::backtrace

vesh::fmt::Result vesh::fmt::Debug<nusk::backtrace::BacktraceStatus>::fmt(nusk::backtrace::BacktraceStatus status,
                                                                     vesh::fmt::Formatter& f) {
  using nusk::backtrace::BacktraceStatus;
  switch (status) {
    case BacktraceStatus::Unsupported:
      return f.write_str("Unsupported");
    case BacktraceStatus::Disabled:
      return f.write_str("Disabled");
    case BacktraceStatus::Captured:
      // Leaving the switch here gives the function a return value on every path.
      break;
  }
  return f.write_str("Captured");
}

