// The panic-time backtrace: the backtrace lock, and the printer that walks
// the calling thread's stack and writes it in the short or full style.
//
//   {
//     auto guard = nusk::sys_common::backtrace::lock();
//     sink.write_fmt(format_args("{}"_f, DisplayBacktrace{PrintFmt::Short}));
//   }
//   nusk::sys_common::backtrace::print(writer, PrintFmt::Full);   // locks by itself
//
// The short style starts below the panic machinery (after the frame of
// `__vorn_end_short_backtrace`), stops at the library's start-up (the frame
// of `__vorn_begin_short_backtrace`), looks at no more than 101 frames,
// drops hashes from names, shows file names under the current directory
// as "./relative", and ends with a note on the full style. Every symbol,
// each inlined function included, gets its own number.
//
// All walking and symbol resolution in the library happens under the one
// backtrace lock: the symbolizer's caches are not thread-safe, and two
// panicking threads print their backtraces one after the other.
#pragma once

#include "nusk/backtrace_vn/print.hpp"
#include "nusk/ffi/os_string.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/write.hpp"
#include "nusk/path/path.hpp"
#include "nusk/sys_common/backtrace.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"

namespace nusk::sys_common::backtrace {

// Holds the backtrace lock until it goes out of scope.
class [[nodiscard]] LockGuard {
 public:
  VORN_EXPORT LockGuard();
  VORN_EXPORT ~LockGuard();
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;
};

inline LockGuard lock() { return LockGuard(); }

// Whether this thread holds the backtrace lock: a panic raised while it
// prints (by a capture sink that panics, say) must not wait for it.
VORN_EXPORT bool lock_held_by_current_thread();

// The whole backtrace of the calling thread, as a value to format; the
// caller holds the lock.
struct DisplayBacktrace {
  PrintFmt format;
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
};

// Takes the lock and writes the backtrace to `writer` with one formatted write.
VORN_EXPORT io::Result<void> print(io::WriteRef writer, PrintFmt format);

// Writes a frame's file name: in the short style a path below `cwd` as
// "./" and the rest; otherwise the path with broken UTF-8 shown as U+FFFD.
VORN_EXPORT vesh::fmt::Result output_filename(vesh::fmt::Formatter& f, backtrace_vn::BytesOrWideString file,
                                              PrintFmt format, vesh::Option<path::Path> cwd);

namespace detail {
// The value of an environment variable, for the two backtrace decisions.
VORN_EXPORT vesh::Option<ffi::OsString> env_var(const char* name);
// The current directory, or none when it cannot be read.
VORN_EXPORT vesh::Option<pilv::Vec<vesh::u8>> current_dir();
}  // namespace detail

}  // namespace nusk::sys_common::backtrace
