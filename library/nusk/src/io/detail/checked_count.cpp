// The panics of impossible transfer counts.

#include "nusk/io/detail/checked_count.hpp"

#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/panicking.hpp"

using namespace vesh::literals;

namespace nusk::io::detail {

// Raises the panics for a reader or writer that reports more bytes than its buffer holds. Neither
// function compares the counts: the caller has done so, and passes loc as the place to blame.
void read_count_overflow(vesh::usize n, vesh::usize len, vesh::panic::Location loc) {
  vesh::panicking::panic_fmt(
      vesh::fmt::format_args("a reader reported {} bytes read into a buffer of {}"_f, n, len).as_arguments(), loc);
}

void write_count_overflow(vesh::usize n, vesh::usize len, vesh::panic::Location loc) {
  vesh::panicking::panic_fmt(
      vesh::fmt::format_args("a writer reported {} bytes written from a buffer of {}"_f, n, len).as_arguments(), loc);
}

}  // namespace nusk::io::detail
