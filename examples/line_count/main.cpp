// Counts the lines and bytes of its input, as `wc -l -c` does, except that
// a last line without a newline counts as a line too:
//
//   $ line_count < notes.txt
//   12 lines, 301 bytes
//
// The input is standard input until the library opens files. Bytes are
// read in blocks and the newlines found with the library's byte search; any
// read error (standard input being a directory, say) ends the program with
// "Error: " and the error's Debug form on standard error, and exit code 1.

#include "nusk/prelude.hpp"

using namespace nusk::literals;

namespace {

struct Counts {
  nusk::u64 lines = 0;
  nusk::u64 bytes = 0;
};

template <class R>
nusk::Result<Counts, nusk::io::Error> count(R& reader) {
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

}  // namespace

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, []() -> nusk::Result<void, nusk::io::Error> {
    nusk::io::Stdin in = nusk::io::stdin();
    Counts counts = VORN_TRY(count(in));
    nusk::println("{} lines, {} bytes"_f, counts.lines, counts.bytes);
    return nusk::Ok();
  });
}
