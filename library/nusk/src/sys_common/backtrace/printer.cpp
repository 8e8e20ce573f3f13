// The panic-time backtrace printer and the backtrace lock.

#include "nusk/sys_common/backtrace/printer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "nusk/backtrace_vn/backtrace.hpp"
#include "nusk/backtrace_vn/symbolize.hpp"
#include "nusk/ffi/os_str.hpp"
#include "nusk/sys/unix/mutex.hpp"
#include "nusk/sys/unix/os/dirs.hpp"
#include "nusk/sys/unix/os/env.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/str_/lossy.hpp"

namespace nusk::sys_common::backtrace {

using namespace vesh::literals;

namespace {

// A plain mutex for the whole process, never destroyed: threads still
// running at exit may print.
constinit sys::unix::mutex::Mutex LOCK;
// Set while this thread holds LOCK.
thread_local bool HOLDING = false;

// A short backtrace looks at no more frames than this past the first.
constexpr vesh::usize MAX_NB_FRAMES = 100;

bool contains(vesh::str haystack, const char* needle) {
  const std::size_t n = std::strlen(needle);
  return haystack.len() >= n && memmem(haystack.as_ptr(), haystack.len(), needle, n) != nullptr;
}

struct PathContext {
  PrintFmt format;
  vesh::Option<path::Path> cwd;
};

vesh::fmt::Result print_path(void* data, vesh::fmt::Formatter& f, backtrace_vn::BytesOrWideString file) {
  const PathContext& c = *static_cast<const PathContext*>(data);
  return output_filename(f, file, c.format, c.cwd);
}

}  // namespace

LockGuard::LockGuard() {
  LOCK.lock();
  HOLDING = true;
}

LockGuard::~LockGuard() {
  HOLDING = false;
  LOCK.unlock();
}

bool lock_held_by_current_thread() { return HOLDING; }

// Through the environment lock, as every read of the library: a set_var on
// another thread cannot free the value while it is read. The names hold no
// NUL, so the read cannot fail.
vesh::Option<ffi::OsString> detail::env_var(const char* name) {
  return sys::unix::os::getenv(ffi::OsStr(vesh::str(name))).unwrap_or(vesh::None);
}

vesh::Option<pilv::Vec<vesh::u8>> detail::current_dir() {
  io::Result<path::PathBuf> dir = sys::unix::os::getcwd();
  if (dir.is_err()) return vesh::None;
  return std::move(dir).unwrap().into_os_string().into_vec();
}

vesh::fmt::Result output_filename(vesh::fmt::Formatter& f, backtrace_vn::BytesOrWideString file, PrintFmt format,
                                  vesh::Option<path::Path> cwd) {
  if (file.is_wide()) return f.write_str("<unknown>");
  const path::Path p(ffi::OsStr::from_bytes(file.as_bytes()));
  if (format == PrintFmt::Short && p.is_absolute() && cwd.is_some()) {
    auto rest = p.strip_prefix(*cwd);
    if (rest.is_ok()) {
      auto text = vesh::str_::from_utf8(rest->as_bytes());
      if (text.is_ok()) return vesh::fmt::write(f, ".{}{}"_f, '/', *text);
    }
  }
  return vesh::str_::lossy::Utf8Lossy::from_bytes(file.as_bytes()).display(f);
}

vesh::fmt::Result DisplayBacktrace::display(vesh::fmt::Formatter& f) const {
  vesh::Option<pilv::Vec<vesh::u8>> dir = detail::current_dir();
  PathContext paths{format, vesh::None};
  if (dir.is_some()) paths.cwd = path::Path(ffi::OsStr::from_bytes(dir->as_slice()));

  VORN_TRY(f.write_str("stack backtrace:\n"));
  backtrace_vn::BacktraceFmt bt(f, format, &paths, &print_path);
  VORN_TRY(bt.add_context());
  bool printing = format == PrintFmt::Full;
  vesh::usize frames_seen = 0;
  vesh::fmt::Result res = vesh::Ok();
  backtrace_vn::trace_unsynchronized([&](const backtrace_vn::Frame& frame) {
    if (format == PrintFmt::Short && frames_seen > MAX_NB_FRAMES) return false;
    bool had_symbol = false;
    bool finished = false;
    backtrace_vn::resolve_frame_unsynchronized(frame, [&](const backtrace_vn::symbolize::Symbol& symbol) {
      had_symbol = true;
      if (finished || res.is_err()) return;
      if (format == PrintFmt::Short) {
        // The markers are found in the raw names, whose mangled forms
        // still hold them.
        vesh::Option<backtrace_vn::symbolize::SymbolName> name = symbol.name();
        vesh::Option<vesh::str> text = name.is_some() ? name->as_str() : vesh::None;
        if (text.is_some()) {
          if (contains(*text, "__vorn_begin_short_backtrace")) {
            finished = true;
            return;
          }
          if (contains(*text, "__vorn_end_short_backtrace")) {
            printing = true;
            return;
          }
        }
      }
      if (printing) res = bt.frame().symbol(frame, symbol);
    });
    if (finished) return false;
    if (!had_symbol && printing && res.is_ok())
      res = bt.frame().print_raw(frame.ip(), vesh::None, vesh::None, vesh::None);
    frames_seen += 1;
    return res.is_ok();
  });
  VORN_TRY(res);
  VORN_TRY(bt.finish());
  if (format == PrintFmt::Short)
    VORN_TRY(f.write_str("note: Some details are omitted, run with `VORN_BACKTRACE=full` for a verbose backtrace.\n"));
  return vesh::Ok();
}

io::Result<void> print(io::WriteRef writer, PrintFmt format) {
  LockGuard guard;
  return writer.write_fmt(vesh::fmt::format_args("{}"_f, DisplayBacktrace{format}));
}

}  // namespace nusk::sys_common::backtrace
