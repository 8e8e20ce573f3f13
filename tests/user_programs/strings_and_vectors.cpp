// Text and vectors used together with the standard library.
#include <algorithm>
#include <unordered_map>

#include "pilv/fmt/format.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/fmt/num.hpp"

using namespace vesh::literals;

int main(int argc, char** argv) {
  pilv::Vec<pilv::String> words;
  for (int i = 0; i < argc; ++i) words.push(pilv::String(vesh::str(argv[i])));
  words.push(pilv::fmt::format("word{}"_f, argc));
  words.insert(0, pilv::String("first"));
  std::ranges::sort(words);

  std::unordered_map<pilv::String, int> counts;
  pilv::String all;
  for (const pilv::String& w : words) {
    counts[w] += 1;
    all += w;
    all.push(U' ');
  }
  all += pilv::fmt::format("{:?}"_f, words.len());
  pilv::Cow<vesh::str> lossy = pilv::String::from_utf8_lossy(pilv::Vec<vesh::u8>{'o', 'k', 0xFF});
  all += lossy;
  pilv::Vec<int> numbers{5, 3, 9, 1};
  for (int n : numbers.drain(1, 3)) all += pilv::fmt::format("{:>4}"_f, n);
  return counts.size() + all.len() > 0 ? 0 : 1;
}
