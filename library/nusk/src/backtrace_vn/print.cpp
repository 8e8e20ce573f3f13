/*
 * Lays out the text of a backtrace, one symbol at a time. symbol() reduces a resolved symbol to
 * its parts and hands them to print_raw(), which writes the name line and, when the position is
 * known, an "at" line below it. The path itself is written by the callback stored in the
 * surrounding BacktraceFmt.
 */
#include "nusk/backtrace_vn/print.hpp"

#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/fmt/num.hpp"

namespace nusk::backtrace_vn {

using namespace vesh::literals;

vesh::fmt::Result BacktraceFrameFmt::symbol(const Frame& frame, const symbolize::Symbol& symbol) {
  vesh::Option<vesh::Slice<const vesh::u8>> file = symbol.filename_raw();
  vesh::Option<vesh::u32> line = symbol.lineno();
  vesh::Option<BytesOrWideString> shown_file;
  vesh::Option<vesh::u32> shown_line;
  // A file without a line, or a line without a file, is dropped.
  if (file.is_some() && line.is_some()) {
    shown_file = BytesOrWideString::bytes(*file);
    shown_line = line;
  }
  return print_raw(frame.ip(), symbol.name(), shown_file, shown_line);
}

vesh::fmt::Result BacktraceFrameFmt::print_raw(void* ip, vesh::Option<symbolize::SymbolName> name,
                                               vesh::Option<BytesOrWideString> file, vesh::Option<vesh::u32> line) {
  vesh::fmt::Formatter& f = *fmt_->fmt_;
  const bool full = fmt_->format_ == PrintFmt::Full;
  // Nothing is written or counted here, so the next symbol still starts the frame.
  if (!full && ip == nullptr) return vesh::Ok();
  if (lines_in_frame_ == 0) {
    VORN_TRY(vesh::fmt::write(f, "{:>4}: "_f, fmt_->next_frame_number_));
    if (full) VORN_TRY(vesh::fmt::write(f, "{:>18p} - "_f, static_cast<const void*>(ip)));
  } else {
    // Blanks as wide as the number column, "{:>4}: " being 4 + 2 = 6, keep further symbols
    // aligned.
    VORN_TRY(f.write_str("      "));
    if (full) VORN_TRY(f.write_str("                     "));
  }
  if (name.is_some()) {
    if (full)
      VORN_TRY(vesh::fmt::write(f, "{}"_f, *name));
    else
      VORN_TRY(vesh::fmt::write(f, "{:#}"_f, *name));
  } else {
    VORN_TRY(f.write_str("<unknown>"));
  }
  VORN_TRY(f.write_str("\n"));
  if (file.is_some() && line.is_some()) {
    if (full) VORN_TRY(f.write_str("                  "));
    VORN_TRY(f.write_str("             at "));
    VORN_TRY(fmt_->print_path_(fmt_->path_data_, f, *file));
    VORN_TRY(vesh::fmt::write(f, ":{}\n"_f, *line));
  }
  lines_in_frame_ += 1;
  return vesh::Ok();
}

}  // namespace nusk::backtrace_vn
