// Text and vectors used together with the standard library: sorting,
// hashing, searching, editing, lossy decoding of braced lists and vectors,
// slices handed to functions as braced lists.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nusk/prelude.hpp"

using namespace nusk::literals;

namespace {

struct Entry {
  nusk::String word;
  nusk::usize count;
  nusk::Option<nusk::Box<nusk::String>> note;
};

// Taking a Slice lets one function serve a std::vector, a braced list and a nusk::Vec. No values
// give 0.
nusk::i64 sum(nusk::Slice<const nusk::i64> values) {
  nusk::i64 total = 0;
  for (nusk::i64 v : values) total += v;
  return total;
}

// The caller has to name T, as in longest<nusk::str>(names): it cannot be deduced from an array
// that must first convert to a Slice.
template <class T>
nusk::usize longest(nusk::Slice<const T> items) {
  nusk::usize best = 0;
  for (const T& item : items) best = std::max(best, nusk::str(item).len());
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  nusk::Vec<nusk::String> words;
  for (int i = 0; i < argc; ++i) words.push(nusk::String(nusk::str(argv[i])));
  words.push(nusk::fmt::format("word{}"_f, argc));
  words.insert(0, nusk::String("first"));
  std::ranges::sort(words);
  words.sort_by_key([](const nusk::String& w) { return w.len(); });

  std::unordered_map<nusk::String, int> counts;
  nusk::String all;
  for (const nusk::String& w : words) {
    // operator[] creates a missing count as 0, so the first sighting of a word makes it 1.
    counts[w] += 1;
    all += w;
    all.push(U' ');
    // This character takes two bytes in UTF-8, so each word adds its own length plus three bytes,
    // and text below is not plain ASCII.
    all.push(U'\u00e9');
  }
  all += nusk::fmt::format("{:?}"_f, words.len());
  // The byte 0xFF never occurs in valid UTF-8, so this input exercises the lossy path; 0xFE does
  // the same for the braced list below.
  nusk::Cow<nusk::str> lossy = nusk::String::from_utf8_lossy(nusk::Vec<nusk::u8>{'o', 'k', 0xFF});
  all += lossy;
  nusk::Cow<nusk::str> listed = nusk::String::from_utf8_lossy({'h', 'i', 0xFE});
  all += listed;
  nusk::Vec<int> numbers{5, 3, 9, 1};
  for (int n : numbers.drain(1, 3)) all += nusk::fmt::format("{:>4}"_f, n);
  numbers.extend_from_slice({7, 8});
  // Of the numbers ever put in the vector only 8 is even, so it alone is dropped here.
  numbers.retain([](const int& n) { return n % 2 == 1; });

  // Searching and editing text.
  nusk::str text = all.as_str();
  nusk::usize found = text.find(U'\u00e9').unwrap_or(0) + text.rfind("word").unwrap_or(0);
  for (nusk::str piece : text.split(U' ')) found += piece.len();
  for (nusk::str piece : text.split_whitespace()) found += piece.starts_with('f') ? 1 : 0;
  if (auto pair = text.split_once(' ')) found += pair->first.len();
  nusk::String upper = nusk::str_::to_uppercase(text.trim());
  upper.insert(0, U'\u00c9');
  // Lengths are in bytes. The inserted first character takes two, so cutting at 3 keeps it and one
  // ASCII character after it.
  upper.truncate(upper.len() > 4 ? 3 : upper.len());

  // The standard library's text and containers.
  std::string std_text = "standard text";
  // The view and back refer to std_text's own characters, so std_text must stay alive and
  // unchanged while they are used.
  std::string_view view = nusk::str(std_text);
  nusk::str back = std_text;
  std::vector<nusk::i64> std_numbers{1, 2, 3};
  nusk::Vec<nusk::i64> more{7, 8};
  // 6 + 15 + 15 = 36.
  nusk::i64 total = sum(std_numbers) + sum({4, 5, 6}) + sum(more);
  nusk::str names[] = {"ab", "abc"};
  // Adds 3 for "abc" and 13 for each of the two views of "standard text".
  found += longest<nusk::str>(names) + view.size() + back.len();

  nusk::Vec<Entry> entries;
  entries.push(Entry{nusk::String("b"), 2, nusk::None});
  entries.push(Entry{nusk::String("a"), 2, nusk::Some(nusk::Box<nusk::String>(nusk::String("note")))});
  entries.sort_by([](const Entry& x, const Entry& y) { return x.word < y.word; });
  // Adds 2 + 4 for "a", whose note is four bytes long, and 2 + 0 for "b". as_ref() is needed
  // because the entry is const and its box must not be moved out.
  for (const Entry& e : entries) found += e.count + (e.note.is_some() ? e.note.as_ref().unwrap()->len() : 0);

  nusk::Arc<nusk::String> shared = nusk::make_arc<nusk::String>("shared");
  nusk::Arc<nusk::String> other = shared;
  found += other->len() + static_cast<nusk::usize>(total) + upper.len();
  // The sum is compared with 0 before the choice is made. words has at least two elements, so
  // counts is not empty and the program exits with 0.
  return counts.size() + all.len() + found > 0 ? 0 : 1;
}
