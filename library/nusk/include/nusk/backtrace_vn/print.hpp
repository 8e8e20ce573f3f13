// Writing a backtrace one frame at a time, in the short or the full style.
//
//   BacktraceFmt bt(f, PrintFmt::Short, &cwd, &print_path);
//   {
//     BacktraceFrameFmt frame = bt.frame();   // numbered "   0: "
//     frame.symbol(walker_frame, symbol);     // name, then "at file:line"
//   }                                         // the next frame is number 1
//
// A frame line is its number right-aligned in four columns, and in the
// full style the address in 18; further symbols of the same frame (the
// functions inlined there) are continuation lines under the first. In the
// short style names are demangled without their hash and a frame at
// address 0 prints nothing. File names go through the path callback.
#pragma once

#include "nusk/backtrace_vn/backtrace.hpp"
#include "nusk/backtrace_vn/symbolize.hpp"
#include "nusk/sys_common/backtrace.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/slice.hpp"

namespace nusk::backtrace_vn {

using sys_common::backtrace::PrintFmt;

// A file name: bytes on this platform; 16-bit units never occur here.
class BytesOrWideString {
 public:
  static BytesOrWideString bytes(vesh::Slice<const vesh::u8> b) { return BytesOrWideString(b, {}, false); }
  static BytesOrWideString wide(vesh::Slice<const vesh::u16> w) { return BytesOrWideString({}, w, true); }
  bool is_wide() const { return wide_; }
  vesh::Slice<const vesh::u8> as_bytes() const { return bytes_; }
  vesh::Slice<const vesh::u16> as_wide() const { return wide_units_; }

 private:
  BytesOrWideString(vesh::Slice<const vesh::u8> b, vesh::Slice<const vesh::u16> w, bool wide)
      : bytes_(b), wide_units_(w), wide_(wide) {}
  vesh::Slice<const vesh::u8> bytes_;
  vesh::Slice<const vesh::u16> wide_units_;
  bool wide_;
};

// Writes a file name of a frame.
using PrintPath = vesh::fmt::Result (*)(void* data, vesh::fmt::Formatter& f, BytesOrWideString file);

class BacktraceFrameFmt;

class BacktraceFmt {
 public:
  BacktraceFmt(vesh::fmt::Formatter& f, PrintFmt format, void* path_data, PrintPath print_path)
      : fmt_(&f), format_(format), path_data_(path_data), print_path_(print_path) {}

  // Nothing to write on this platform.
  vesh::fmt::Result add_context() { return vesh::Ok(); }
  inline BacktraceFrameFmt frame();
  vesh::fmt::Result finish() { return vesh::Ok(); }

  PrintFmt format() const { return format_; }
  vesh::usize next_frame_number() const { return next_frame_number_; }

 private:
  friend class BacktraceFrameFmt;

  vesh::fmt::Formatter* fmt_;
  PrintFmt format_;
  void* path_data_;
  PrintPath print_path_;
  vesh::usize next_frame_number_ = 0;
};

class BacktraceFrameFmt {
 public:
  BacktraceFrameFmt(const BacktraceFrameFmt&) = delete;
  BacktraceFrameFmt& operator=(const BacktraceFrameFmt&) = delete;
  // The next frame takes the next number.
  ~BacktraceFrameFmt() { fmt_->next_frame_number_ += 1; }

  // One line for `symbol` of `frame`, with its file and line when the
  // symbol has both.
  VORN_EXPORT vesh::fmt::Result symbol(const Frame& frame, const symbolize::Symbol& symbol);
  // One line from an address and what is known of it; the first of a
  // frame carries its number.
  VORN_EXPORT vesh::fmt::Result print_raw(void* ip, vesh::Option<symbolize::SymbolName> name,
                                          vesh::Option<BytesOrWideString> file, vesh::Option<vesh::u32> line);

 private:
  friend class BacktraceFmt;
  explicit BacktraceFrameFmt(BacktraceFmt& fmt) : fmt_(&fmt) {}

  BacktraceFmt* fmt_;
  vesh::usize lines_in_frame_ = 0;
};

inline BacktraceFrameFmt BacktraceFmt::frame() { return BacktraceFrameFmt(*this); }

}  // namespace nusk::backtrace_vn
