// UTF-8 validation and substring search of the library beside glibc and the
// C++ standard library, on the same buffers in the same run.
//
// Validation of 1 MiB (ASCII, multilingual text, 4-byte characters) is
// measured against glibc memchr for a byte that does not occur, which reads
// the same buffer once and is the floor for any single pass. Substring
// search in 1 MiB of English-like text runs needles of 3, 8, 32 and 200
// bytes, present once near the end and absent (once with a rare byte in the
// needle, once with common bytes only), plus the periodic worst case
// "aaa...ab" in "aaa...a", beside glibc memmem, std::string_view::find and
// std::boyer_moore_horspool_searcher.

#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>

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

void set_bytes(benchmark::State& state, std::size_t n) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// ---- Validation.

void validate(benchmark::State& state, const std::string& text) {
  vesh::Slice<const vesh::u8> bytes(reinterpret_cast<const vesh::u8*>(text.data()), text.size());
  for (auto _ : state) {
    auto r = vesh::str_::from_utf8(bytes);
    benchmark::DoNotOptimize(r);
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
void vesh_memchr_absent(benchmark::State& state, const std::string& text) {
  vesh::Slice<const vesh::u8> bytes(reinterpret_cast<const vesh::u8*>(text.data()), text.size());
  for (auto _ : state) {
    auto r = vesh::slice::memchr::memchr(0xFF, bytes);
    benchmark::DoNotOptimize(r);
  }
  set_bytes(state, text.size());
}

// glibc memchr for an absent byte over the same buffer is the memory-speed
// yardstick of each validation.
BENCHMARK_CAPTURE(validate, ascii, ascii())->Name("validate_ascii/nusk");
BENCHMARK_CAPTURE(glibc_memchr_absent, ascii, ascii())->Name("validate_ascii/glibc_memchr");
BENCHMARK_CAPTURE(validate, multilingual, multilingual())->Name("validate_multilingual/nusk");
BENCHMARK_CAPTURE(glibc_memchr_absent, multilingual, multilingual())->Name("validate_multilingual/glibc_memchr");
BENCHMARK_CAPTURE(validate, four_byte, four_byte())->Name("validate_four_byte/nusk");
BENCHMARK_CAPTURE(glibc_memchr_absent, four_byte, four_byte())->Name("validate_four_byte/glibc_memchr");
BENCHMARK_CAPTURE(vesh_memchr_absent, ascii, ascii())->Name("memchr_absent/nusk");
BENCHMARK_CAPTURE(glibc_memchr_absent, ascii, ascii())->Name("memchr_absent/glibc");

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
// text: no byte of it is rare, so no search can lean on one.
const SearchCase& absent_common(std::size_t len) {
  static std::map<std::size_t, SearchCase> cache;
  auto it = cache.find(len);
  if (it != cache.end()) return it->second;
  const std::string& text = english();
  std::mt19937 rng(static_cast<unsigned>(len));
  const char* common = "etaoinshr";
  for (std::size_t from = MIB / 4;; from += 997) {
    std::string needle = text.substr(from, len);
    for (std::size_t k = 0; k < 8; ++k) {
      std::size_t i = rng() % len;
      if (needle[i] != ' ' && needle[i] != '.') needle[i] = common[rng() % 9];
    }
    if (needle.find('.') == std::string::npos && text.find(needle) == std::string::npos)
      return cache.emplace(len, SearchCase{text, needle}).first->second;
  }
}
const SearchCase& periodic() {
  static SearchCase c{std::string(MIB, 'a'), std::string(63, 'a') + "b"};
  return c;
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
  for (std::size_t len : {3, 8, 32, 200})
    for (const char* kind : {"present", "absent", "absent_common"})
      for (const Impl& impl : impls) {
        std::string name = std::string("search/") + kind + "/" + std::to_string(len) + "/" + impl.name;
        std::string k = kind;
        const SearchCase* c = k == "present" ? &present(len) : k == "absent" ? &absent(len) : &absent_common(len);
        benchmark::RegisterBenchmark(name.c_str(), [c, impl](benchmark::State& st) { run_search(st, *c, impl.find); });
      }
  for (const Impl& impl : impls) {
    std::string name = std::string("search/periodic/64/") + impl.name;
    benchmark::RegisterBenchmark(name.c_str(), [impl](benchmark::State& st) { run_search(st, periodic(), impl.find); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_search();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
