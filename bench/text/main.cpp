// UTF-8 validation, text comparison, byte search and substring search of the
// library beside glibc, simdjson and the C++ standard library, on the same
// buffers in the same run.
//
// Validation of 1 MiB (ASCII, multilingual text, 4-byte characters) is
// measured against simdjson's validate_utf8 and against glibc memchr for a
// byte that does not occur, which reads the same buffer once and is the
// floor for any single pass. memchr and memrchr of an absent byte run
// beside glibc's. Equality of equal texts of 16 and 1024 bytes, and the
// order of 1024-byte texts that differ in their last byte, run beside
// std::string_view's. Substring search in 1 MiB runs beside glibc memmem,
// std::string_view::find and std::boyer_moore_horspool_searcher:
//  - English-like text with needles of 1 to 200 bytes, present once near
//    the end, absent with a rare byte, and absent with common bytes only;
//  - natural prose with an English word as the needle, present once near
//    the end;
//  - the periodic worst case "aaa...ab" in "aaa...a";
//  - a haystack that is one letter throughout, with needles of that letter
//    and one other in the middle, so that every window looks like a
//    candidate to a filter that goes by byte frequencies.

#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "vesh/str.hpp"

namespace {

constexpr std::size_t MIB = 1 << 20;

std::string repeat_to(std::string_view unit, std::size_t n) {
  std::string s;
  while (s.size() + unit.size() <= n) s += unit;
  while (s.size() < n) s += 'x';
  return s;
}

const std::string& ascii() {
  static std::string s = repeat_to("The quick brown fox jumps over the lazy dog. 0123456789\n", MIB);
  return s;
}
const std::string& multilingual() {
  static std::string s =
      repeat_to("English, Deutsch: Größe, français: déjà, Ελληνικά, русский, 日本語のテキスト, 한국어. ", MIB);
  return s;
}
const std::string& four_byte() {
  static std::string s = repeat_to("😀😁😂🤣𝄞𠜎", MIB);
  return s;
}

// Words drawn with English-like frequencies: short common words, spaces and
// punctuation, all in lower case, so needles with a capital are absent.
const std::string& english() {
  static std::string s = [] {
    const char* words[] = {"the", "of", "and", "to", "in", "is", "that", "it", "was", "for", "on", "are",
                           "with", "as", "his", "they", "be", "at", "one", "have", "this", "from", "or",
                           "had", "by", "word", "but", "what", "some", "we", "can", "out", "other", "were",
                           "all", "there", "when", "up", "use", "your", "how", "said", "an", "each", "she",
                           "which", "do", "their", "time", "if", "will", "way", "about", "many", "then",
                           "them", "write", "would", "like", "so", "these", "her", "long", "make", "thing",
                           "see", "him", "two", "has", "look", "more", "day", "could", "go", "come",
                           "number", "sound", "people", "water", "through", "between", "language"};
    std::mt19937 rng(42);
    std::string t;
    while (t.size() < MIB - 64) {
      t += words[rng() % (sizeof words / sizeof *words)];
      t += rng() % 12 == 0 ? ". " : " ";
    }
    t.resize(MIB, ' ');
    return t;
  }();
  return s;
}

// Plain English prose, written for this benchmark, repeated: capitals,
// punctuation and the letter frequencies of real text. The needle word
// never occurs in it.
const char* PROSE =
    "On the morning the ferry stopped running, the harbour master walked the length of the pier twice before "
    "he admitted that nobody was coming. The gulls had already worked it out. They sat along the railings in "
    "a long grey row, facing the wind, and watched him the way they watched the fishing boats: without hope, "
    "but without malice either. He had kept the log for thirty-one years. Every arrival and every departure "
    "was written in the same brown ink, in a hand that had grown smaller as his eyes grew worse, and on that "
    "day he wrote nothing at all. Later, people in the village would argue about what happened next. Some "
    "said he went home and slept until the evening; others swore they saw him rowing out towards the point, "
    "where the old light still stood with its windows broken and its lamp long gone. What is certain is that "
    "the log was found the following week, dry and closed, on the bench outside the waiting room, and that the "
    "last page held a single line: \"Weather fair, sea calm, no passengers.\" The council sent a letter, and "
    "then another. A surveyor came with a clipboard and a yellow jacket, measured the pier, frowned at the "
    "pilings and drove back to the city before dark. In spring the children found that the gate at the end of "
    "the pier had been left unlocked, and for a whole summer they jumped from the last platform into the deep "
    "green water, shrieking, while their parents pretended not to know. Nobody mended the timbers. Nobody "
    "painted the rails. The ferry company, it turned out, had been sold to a larger company, which had been "
    "sold in turn to a group of investors who had never seen the sea. When the autumn storms arrived they "
    "took the waiting room first, then the ticket office, then most of the pier itself, until only the stone "
    "steps remained, leading down into the water as if the town were still expecting somebody to climb them. ";
const char* NATURAL_WORD = "wheelbarrow";
const std::string& natural() {
  static std::string s = [] {
    std::string t = repeat_to(PROSE, MIB);
    if (t.find(NATURAL_WORD) != std::string::npos) std::abort();
    t.replace(t.size() - 200, std::strlen(NATURAL_WORD), NATURAL_WORD);
    return t;
  }();
  return s;
}

void set_bytes(benchmark::State& state, std::size_t n) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// ---- Validation and byte search.

vesh::Slice<const vesh::u8> bytes_of(const std::string& text) {
  return vesh::Slice<const vesh::u8>(reinterpret_cast<const vesh::u8*>(text.data()), text.size());
}

void validate(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto r = vesh::str_::from_utf8(bytes_of(text));
    benchmark::DoNotOptimize(r);
  }
  set_bytes(state, text.size());
}
void simdjson_validate(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    bool ok = simdjson::validate_utf8(text.data(), text.size());
    benchmark::DoNotOptimize(ok);
  }
  set_bytes(state, text.size());
}
void glibc_memchr_absent(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    const void* p = memchr(text.data(), 0xFF, text.size());
    benchmark::DoNotOptimize(p);
  }
  set_bytes(state, text.size());
}
void glibc_memrchr_absent(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    const void* p = memrchr(text.data(), 0xFF, text.size());
    benchmark::DoNotOptimize(p);
  }
  set_bytes(state, text.size());
}
void vesh_memchr_absent(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto r = vesh::slice::memchr::memchr(0xFF, bytes_of(text));
    benchmark::DoNotOptimize(r);
  }
  set_bytes(state, text.size());
}
void vesh_memrchr_absent(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto r = vesh::slice::memchr::memrchr(0xFF, bytes_of(text));
    benchmark::DoNotOptimize(r);
  }
  set_bytes(state, text.size());
}

// glibc memchr for an absent byte over the same buffer is the memory-speed
// yardstick of each validation.
BENCHMARK_CAPTURE(validate, ascii, ascii())->Name("validate_ascii/nusk");
BENCHMARK_CAPTURE(simdjson_validate, ascii, ascii())->Name("validate_ascii/simdjson");
BENCHMARK_CAPTURE(glibc_memchr_absent, ascii, ascii())->Name("validate_ascii/glibc_memchr");
BENCHMARK_CAPTURE(validate, multilingual, multilingual())->Name("validate_multilingual/nusk");
BENCHMARK_CAPTURE(simdjson_validate, multilingual, multilingual())->Name("validate_multilingual/simdjson");
BENCHMARK_CAPTURE(glibc_memchr_absent, multilingual, multilingual())->Name("validate_multilingual/glibc_memchr");
BENCHMARK_CAPTURE(validate, four_byte, four_byte())->Name("validate_four_byte/nusk");
BENCHMARK_CAPTURE(simdjson_validate, four_byte, four_byte())->Name("validate_four_byte/simdjson");
BENCHMARK_CAPTURE(glibc_memchr_absent, four_byte, four_byte())->Name("validate_four_byte/glibc_memchr");
BENCHMARK_CAPTURE(vesh_memchr_absent, ascii, ascii())->Name("memchr_absent/nusk");
BENCHMARK_CAPTURE(glibc_memchr_absent, ascii, ascii())->Name("memchr_absent/glibc");
BENCHMARK_CAPTURE(vesh_memrchr_absent, ascii, ascii())->Name("memrchr_absent/nusk");
BENCHMARK_CAPTURE(glibc_memrchr_absent, ascii, ascii())->Name("memrchr_absent/glibc");

// ---- Equality and order of texts.

// 64 pairs of texts of `len` bytes from the English-like text, each pair
// equal but at different addresses, so that a comparison reads both to the
// end; with `last_differs` the second text of each pair ends in 'Q'
// instead, which orders it first when compared.
struct TextPairs {
  std::vector<std::string> first, second;
};
const TextPairs& text_pairs(std::size_t len, bool last_differs) {
  static std::map<std::pair<std::size_t, bool>, TextPairs> cache;
  auto it = cache.find({len, last_differs});
  if (it != cache.end()) return it->second;
  TextPairs p;
  for (std::size_t i = 0; i < 64; ++i) {
    p.first.push_back(english().substr(i * 4099 % (MIB - len), len));
    p.second.push_back(p.first.back());
    if (last_differs) p.second.back().back() = 'Q';
  }
  return cache.emplace(std::pair{len, last_differs}, std::move(p)).first->second;
}

template <class Compare>
void compare_texts(benchmark::State& state, const TextPairs& p, Compare compare) {
  for (auto _ : state) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < p.first.size(); ++i) count += compare(p.first[i], p.second[i]);
    benchmark::DoNotOptimize(count);
  }
  set_bytes(state, p.first.size() * p.first[0].size());
}

vesh::str as_str(const std::string& s) { return vesh::str(s.data(), s.size()); }

void register_comparisons() {
  for (std::size_t len : {16, 1024}) {
    const TextPairs* equal = &text_pairs(len, false);
    std::string name = "text_equal_" + std::to_string(len);
    benchmark::RegisterBenchmark((name + "/nusk").c_str(), [equal](benchmark::State& st) {
      compare_texts(st, *equal, [](const std::string& a, const std::string& b) { return as_str(a) == as_str(b); });
    });
    benchmark::RegisterBenchmark((name + "/string_view").c_str(), [equal](benchmark::State& st) {
      compare_texts(st, *equal, [](const std::string& a, const std::string& b) {
        return std::string_view(a) == std::string_view(b);
      });
    });
  }
  const TextPairs* differ = &text_pairs(1024, true);
  benchmark::RegisterBenchmark("text_order_1024/nusk", [differ](benchmark::State& st) {
    compare_texts(st, *differ, [](const std::string& a, const std::string& b) { return (as_str(a) <=> as_str(b)) > 0; });
  });
  benchmark::RegisterBenchmark("text_order_1024/string_view", [differ](benchmark::State& st) {
    compare_texts(st, *differ, [](const std::string& a, const std::string& b) {
      return std::string_view(a) > std::string_view(b);
    });
  });
}

// ---- Substring search.

struct SearchCase {
  std::string hay;
  std::string needle;
};

// A real stretch of the text of `len` bytes whose first letter is made a
// capital, which the text has nowhere, planted near the end: every searcher
// walks ~1 MiB of text over which the needle's bytes are common.
const SearchCase& present(std::size_t len) {
  static std::map<std::size_t, SearchCase> cache;
  auto it = cache.find(len);
  if (it != cache.end()) return it->second;
  std::string hay = english();
  std::size_t from = MIB / 3;
  while (hay[from] == ' ' || hay[from] == '.' || hay[from - 1] != ' ') ++from;
  std::string needle = hay.substr(from, len);
  needle[0] = static_cast<char>(needle[0] - 'a' + 'A');
  std::size_t at = hay.size() - len - 100;
  hay.replace(at, len, needle);
  if (hay.find(needle) != at) std::abort();
  return cache.emplace(len, SearchCase{hay, needle}).first->second;
}
const SearchCase& absent(std::size_t len) {
  static std::map<std::size_t, SearchCase> cache;
  auto it = cache.find(len);
  if (it != cache.end()) return it->second;
  // A real stretch of the text with its last byte changed to 'Q'.
  std::string needle = english().substr(MIB / 2, len);
  needle.back() = 'Q';
  return cache.emplace(len, SearchCase{english(), needle}).first->second;
}
// A needle of common lower-case letters and spaces only, absent from the
// text: no byte of it is rare, so no search can lean on one. None exists
// for the shortest lengths (every common letter and pair occurs).
const SearchCase* absent_common(std::size_t len) {
  static std::map<std::size_t, SearchCase> cache;
  auto it = cache.find(len);
  if (it != cache.end()) return &it->second;
  const std::string& text = english();
  std::mt19937 rng(static_cast<unsigned>(len));
  const char* common = "etaoinshr";
  for (std::size_t from = MIB / 4; from + len < text.size(); from += 997) {
    std::string needle = text.substr(from, len);
    for (std::size_t k = 0; k < 8; ++k) {
      std::size_t i = rng() % len;
      if (needle[i] != ' ' && needle[i] != '.') needle[i] = common[rng() % 9];
    }
    if (needle.find('.') == std::string::npos && text.find(needle) == std::string::npos)
      return &cache.emplace(len, SearchCase{text, needle}).first->second;
  }
  return nullptr;
}
const SearchCase& periodic() {
  static SearchCase c{std::string(MIB, 'a'), std::string(63, 'a') + "b"};
  return c;
}
const SearchCase& natural_word() {
  static SearchCase c{natural(), NATURAL_WORD};
  return c;
}
// "aa...e...aa" in "aaaa...": absent, and every window but the one byte
// in the middle matches.
const SearchCase& single_letter(std::size_t len) {
  static std::map<std::size_t, SearchCase> cache;
  auto it = cache.find(len);
  if (it != cache.end()) return it->second;
  std::string needle(len, 'a');
  needle[len / 2] = 'e';
  return cache.emplace(len, SearchCase{std::string(MIB, 'a'), needle}).first->second;
}

template <class F>
void run_search(benchmark::State& state, const SearchCase& c, F find) {
  for (auto _ : state) {
    std::size_t at = find(c.hay, c.needle);
    benchmark::DoNotOptimize(at);
  }
  set_bytes(state, c.hay.size());
}

std::size_t with_vesh(const std::string& h, const std::string& n) {
  auto r = vesh::str(h.data(), h.size()).find(vesh::str(n.data(), n.size()));
  return r.is_some() ? *r : std::string::npos;
}
std::size_t with_memmem(const std::string& h, const std::string& n) {
  const void* p = memmem(h.data(), h.size(), n.data(), n.size());
  return p ? static_cast<const char*>(p) - h.data() : std::string::npos;
}
std::size_t with_string_view(const std::string& h, const std::string& n) {
  return std::string_view(h).find(std::string_view(n));
}
std::size_t with_horspool(const std::string& h, const std::string& n) {
  auto it = std::search(h.begin(), h.end(), std::boyer_moore_horspool_searcher(n.begin(), n.end()));
  return it == h.end() ? std::string::npos : static_cast<std::size_t>(it - h.begin());
}

void register_search() {
  struct Impl {
    const char* name;
    std::size_t (*find)(const std::string&, const std::string&);
  };
  const Impl impls[] = {{"nusk", with_vesh},
                        {"memmem", with_memmem},
                        {"string_view", with_string_view},
                        {"horspool", with_horspool}};
  auto add = [&](const std::string& name, const SearchCase* c) {
    // Every contender must find the same thing, or the race means nothing.
    for (const Impl& impl : impls)
      if (impl.find(c->hay, c->needle) != with_string_view(c->hay, c->needle)) std::abort();
    // A quarter second per repetition keeps the hundred-odd cases to a
    // few minutes; the report takes the median of the repetitions.
    for (const Impl& impl : impls)
      benchmark::RegisterBenchmark(("search/" + name + "/" + impl.name).c_str(),
                                   [c, impl](benchmark::State& st) { run_search(st, *c, impl.find); })
          ->MinTime(0.25);
  };
  for (std::size_t len : {1, 2, 3, 4, 8, 16, 32, 64, 200}) {
    add("present/" + std::to_string(len), &present(len));
    add("absent/" + std::to_string(len), &absent(len));
    if (const SearchCase* c = absent_common(len)) add("absent_common/" + std::to_string(len), c);
  }
  add("natural/" + std::string(NATURAL_WORD), &natural_word());
  add("periodic/64", &periodic());
  for (std::size_t len : {2, 4, 16, 64}) add("single_letter/" + std::to_string(len), &single_letter(len));
}

}  // namespace

int main(int argc, char** argv) {
  register_comparisons();
  register_search();
  // Many cases here run at memory speed, where the contenders tie and a
  // burst of load on the machine decides the ratio. Repetitions of all
  // benchmarks in random order spread such bursts over every contender
  // (a flag given on the command line still wins).
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
