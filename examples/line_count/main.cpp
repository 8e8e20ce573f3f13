// Counts the lines and bytes of each file named on the command line, or of
// standard input when none is, as `wc -l -c` does, except that a last line
// without a newline counts as a line too:
//
//   $ line_count notes.txt todo.txt
//   notes.txt: 12 lines, 301 bytes
//   todo.txt: 3 lines, 41 bytes
//   $ line_count < notes.txt
//   12 lines, 301 bytes
//
// Bytes are read in blocks and the newlines found with the library's byte
// search. A file that cannot be opened or read is reported on standard
// error ("line_count: todo.txt: No such file or directory (os error 2)") and
// the others are still counted; the exit code is then 1. A read error of
// standard input ends the program through start-up, which prints "Error: "
// and the error's Debug form and exits with 1.

#include "nusk/prelude.hpp"

using namespace nusk::literals;

namespace {

struct Counts {
  nusk::u64 lines = 0;
  nusk::u64 bytes = 0;
};

template <class R>
nusk::Result<Counts, nusk::io::Error> count(const R& reader) {
  Counts counts;
  nusk::u8 block[64 * 1024];
  bool ends_with_newline = true;
  for (;;) {
    nusk::usize n = VORN_TRY(reader.read(block));
    if (n == 0) break;
    nusk::Slice<const nusk::u8> rest(block, n);
    while (nusk::Option<nusk::usize> at = nusk::slice::memchr::memchr('\n', rest)) {
      ++counts.lines;
      rest = rest.range_from(*at + 1);
    }
    counts.bytes += n;
    ends_with_newline = block[n - 1] == '\n';
  }
  if (!ends_with_newline) ++counts.lines;
  return nusk::Ok(counts);
}

nusk::Result<Counts, nusk::io::Error> count_file(nusk::path::Path path) {
  nusk::fs::File file = VORN_TRY(nusk::fs::File::open(path));
  return count(file);
}

}  // namespace

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, [argc, argv]() -> nusk::Result<void, nusk::io::Error> {
    if (argc < 2) {
      Counts counts = VORN_TRY(count(nusk::io::stdin()));
      nusk::println("{} lines, {} bytes"_f, counts.lines, counts.bytes);
      return nusk::Ok();
    }
    bool failed = false;
    for (int i = 1; i < argc; ++i) {
      nusk::path::Path path = argv[i];
      nusk::Result<Counts, nusk::io::Error> counted = count_file(path);
      if (counted.is_ok()) {
        nusk::println("{}: {} lines, {} bytes"_f, path.display(), counted.unwrap().lines, counted.unwrap().bytes);
      } else {
        nusk::eprintln("line_count: {}: {}"_f, path.display(), counted.unwrap_err());
        failed = true;
      }
    }
    if (failed) nusk::process::exit(1);
    return nusk::Ok();
  });
}
