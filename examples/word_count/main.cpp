// Counts the words of standard input and prints the ten most frequent, most
// frequent first (ties in byte order), then the totals:
//
//   $ word_count < book.txt
//      3120 the
//      ...
//   28410 words, 4107 different
//
// A word is a run of characters between whitespace, compared as written.
// The counts live in a Vec kept sorted by word: a binary search finds each
// word's entry or the place for a new one.

#include "nusk/prelude.hpp"

using namespace nusk::literals;

namespace {

constexpr nusk::usize SHOWN = 10;

struct Count {
  nusk::String word;
  nusk::usize n;
};

// The first entry whose word is not below `word`.
nusk::usize place_of(const nusk::Vec<Count>& counts, nusk::str word) {
  nusk::usize low = 0;
  nusk::usize high = counts.len();
  while (low < high) {
    nusk::usize mid = low + (high - low) / 2;
    if (counts[mid].word.as_str() < word)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

}  // namespace

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, []() -> nusk::Result<void, nusk::io::Error> {
    nusk::Vec<Count> counts;
    nusk::usize total = 0;
    auto in = nusk::io::stdin().lock();
    nusk::String line;
    // Text that is not UTF-8 ends the count with an InvalidData error,
    // which start-up reports ("Error: ...") with exit code 1.
    while (VORN_TRY(in.read_line(line)) != 0) {
      for (nusk::str word : line.as_str().split_whitespace()) {
        ++total;
        nusk::usize at = place_of(counts, word);
        if (at < counts.len() && counts[at].word.as_str() == word)
          ++counts[at].n;
        else
          counts.insert(at, Count{nusk::String(word), 1});
      }
      line.clear();
    }
    // The stable sort keeps words of equal count in byte order.
    counts.sort_by([](const Count& a, const Count& b) { return a.n > b.n; });
    for (const Count& c : counts.as_slice().range_to(counts.len() < SHOWN ? counts.len() : SHOWN))
      nusk::println("{:>7} {}"_f, c.n, c.word);
    nusk::println("{} words, {} different"_f, total, counts.len());
    return nusk::Ok();
  });
}
