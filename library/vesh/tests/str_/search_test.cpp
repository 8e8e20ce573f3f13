// The searchers against a naive search, and byte search against std::find,
// on each vector path (SSE2 and AVX2): random and crafted inputs at every
// alignment and around the 16-, 32- and 64-byte blocks of the vector code,
// and long haystacks of prose and of a single letter, where the search's
// filters turn themselves off midway.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "simd_paths.hpp"
#include "test_sink.hpp"
#include "vesh/slice/memchr.hpp"
#include "vesh/str.hpp"

using namespace vesh;
using str_::pattern::CharSearcher;
using str_::pattern::SearchStep;
using str_::pattern::StrSearcher;
using Span = std::pair<usize, usize>;
using test_support::rounds;

class SearchPaths : public test_support::SimdPaths {};
VORN_TEST_SIMD_PATHS(SearchPaths);

namespace {

str s_of(const std::string& s) { return str(s.data(), s.size()); }

// Non-overlapping matches, leftmost first.
std::vector<Span> naive_forward(const std::string& h, const std::string& n) {
  std::vector<Span> out;
  for (usize i = 0; i + n.size() <= h.size();)
    if (h.compare(i, n.size(), n) == 0) {
      out.push_back({i, i + n.size()});
      i += n.size();
    } else {
      ++i;
    }
  return out;
}
// Non-overlapping matches, rightmost first.
std::vector<Span> naive_backward(const std::string& h, const std::string& n) {
  std::vector<Span> out;
  for (usize end = h.size(); end >= n.size();)
    if (h.compare(end - n.size(), n.size(), n) == 0) {
      out.push_back({end - n.size(), end});
      end -= n.size();
    } else {
      --end;
    }
  return out;
}

template <class S>
std::vector<Span> all_forward(S s) {
  std::vector<Span> out;
  while (auto m = s.next_match()) out.push_back(*m);
  return out;
}
template <class S>
std::vector<Span> all_backward(S s) {
  std::vector<Span> out;
  while (auto m = s.next_match_back()) out.push_back(*m);
  return out;
}

// The steps of `next` must tile the haystack, rejects on boundaries, and
// their matches must be those of `next_match`.
template <class S>
std::vector<Span> matches_from_steps(S s, str hay, bool back) {
  std::vector<Span> out;
  usize covered = back ? hay.len() : 0;
  for (;;) {
    SearchStep step = back ? s.next_back() : s.next();
    if (step.is_done()) break;
    EXPECT_TRUE(hay.is_char_boundary(step.start) && hay.is_char_boundary(step.end));
    if (back) {
      EXPECT_EQ(step.end, covered);
      covered = step.start;
    } else {
      EXPECT_EQ(step.start, covered);
      covered = step.end;
    }
    if (step.is_match()) out.push_back({step.start, step.end});
  }
  EXPECT_EQ(covered, back ? 0 : hay.len());
  return out;
}

std::string random_text(std::mt19937& rng, const std::vector<std::string>& alphabet, usize n) {
  std::string s;
  for (usize i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
  return s;
}

std::string debug(const SearchStep& s) {
  return test_support::format_with<fmt::Debug>(s, [](fmt::Formatter&) {});
}

}  // namespace

TEST(StrSearcher, StepSequences) {
  struct Case {
    const char* hay;
    const char* needle;
    std::vector<SearchStep> steps;
  };
  const Case cases[] = {
      {"", "abc", {}},
      {"", "", {SearchStep::match(0, 0)}},
      {"ab", "",
       {SearchStep::match(0, 0), SearchStep::reject(0, 1), SearchStep::match(1, 1), SearchStep::reject(1, 2),
        SearchStep::match(2, 2)}},
      {"é", "", {SearchStep::match(0, 0), SearchStep::reject(0, 2), SearchStep::match(2, 2)}},
      {"aaaaa", "aaa", {SearchStep::match(0, 3), SearchStep::reject(3, 5)}},
      {"xaby", "ab", {SearchStep::reject(0, 1), SearchStep::match(1, 3), SearchStep::reject(3, 4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hay) + " / " + c.needle);
    StrSearcher s(c.hay, c.needle);
    std::vector<std::string> got, want;
    for (SearchStep step = s.next(); !step.is_done(); step = s.next()) got.push_back(debug(step));
    for (const SearchStep& step : c.steps) want.push_back(debug(step));
    EXPECT_EQ(got, want);
    // Done stays done.
    EXPECT_TRUE(s.next().is_done());
  }
  EXPECT_EQ(debug(SearchStep::done()), "Done");
}

TEST(StrSearcher, ShortAndLongPeriodNeedles) {
  const std::string hay = "xabababcabdabab";
  for (const char* needle : {"abcabd", "abab"}) {
    SCOPED_TRACE(needle);
    EXPECT_EQ(all_forward(StrSearcher(s_of(hay), needle)), naive_forward(hay, needle));
    EXPECT_EQ(all_backward(StrSearcher(s_of(hay), needle)), naive_backward(hay, needle));
  }
  EXPECT_TRUE(StrSearcher("x", "abcabd").searcher().two_way.is_long_period());
  EXPECT_FALSE(StrSearcher("x", "abab").searcher().two_way.is_long_period());
  EXPECT_EQ(StrSearcher("x", "abab").searcher().two_way.period, 2u);
}

TEST_P(SearchPaths, RandomAgainstNaive) {
  std::mt19937 rng(7);
  const std::vector<std::vector<std::string>> alphabets = {{"a", "b"}, {"a", "b", "c"}, {"a", "é", "b"}};
  for (int round = 0; round < rounds(30000); ++round) {
    const auto& alphabet = alphabets[round % alphabets.size()];
    std::string needle;
    switch (rng() % 4) {
      case 0: {  // periodic: a short word repeated, maybe with a partial tail
        std::vector<std::string> word;
        for (usize k = 1 + rng() % 3; k > 0; --k) word.push_back(alphabet[rng() % alphabet.size()]);
        for (usize k = 1 + rng() % 4; k > 0; --k)
          for (const auto& sym : word) needle += sym;
        for (usize k = rng() % (word.size() + 1), i = 0; i < k; ++i) needle += word[i];
        break;
      }
      default:
        needle = random_text(rng, alphabet, 1 + rng() % 8);
    }
    std::string hay = random_text(rng, alphabet, rng() % 40);
    SCOPED_TRACE(hay + " / " + needle);
    ASSERT_EQ(all_forward(StrSearcher(s_of(hay), s_of(needle))), naive_forward(hay, needle));
    ASSERT_EQ(all_backward(StrSearcher(s_of(hay), s_of(needle))), naive_backward(hay, needle));
    ASSERT_EQ(matches_from_steps(StrSearcher(s_of(hay), s_of(needle)), s_of(hay), false),
              naive_forward(hay, needle));
    ASSERT_EQ(matches_from_steps(StrSearcher(s_of(hay), s_of(needle)), s_of(hay), true),
              naive_backward(hay, needle));
  }
}

TEST_P(SearchPaths, LongHaystacksAgainstNaive) {
  // Long enough for the skips to give up on common bytes midway.
  std::mt19937 rng(13);
  const std::vector<std::vector<std::string>> alphabets = {{"a", "b"}, {"a", "b", "c", "d", " "}, {"x", "é"}};
  for (int round = 0; round < rounds(300); ++round) {
    const auto& alphabet = alphabets[round % alphabets.size()];
    std::string needle = random_text(rng, alphabet, 1 + rng() % 12);
    std::string hay = random_text(rng, alphabet, 500 + rng() % 3000);
    SCOPED_TRACE(needle);
    ASSERT_EQ(all_forward(StrSearcher(s_of(hay), s_of(needle))), naive_forward(hay, needle));
    ASSERT_EQ(all_backward(StrSearcher(s_of(hay), s_of(needle))), naive_backward(hay, needle));
  }
}

TEST_P(SearchPaths, PeriodicWorstCase) {
  std::string hay(5000, 'a');
  std::string needle(100, 'a');
  needle += 'b';
  EXPECT_TRUE(all_forward(StrSearcher(s_of(hay), s_of(needle))).empty());
  EXPECT_TRUE(all_backward(StrSearcher(s_of(hay), s_of(needle))).empty());
  hay += needle;
  EXPECT_EQ(all_forward(StrSearcher(s_of(hay), s_of(needle))), naive_forward(hay, needle));
  EXPECT_EQ(all_backward(StrSearcher(s_of(hay), s_of(needle))), naive_backward(hay, needle));
}

TEST_P(SearchPaths, CharSearcherMultiByteCharacters) {
  // 'é' is C3 A9; 'ɩ' is C9 A9: the same last byte must not match.
  std::string hay = "ɩéaé";
  EXPECT_EQ(all_forward(CharSearcher(s_of(hay), U'é')), (std::vector<Span>{{2, 4}, {5, 7}}));
  EXPECT_EQ(all_backward(CharSearcher(s_of(hay), U'é')), (std::vector<Span>{{5, 7}, {2, 4}}));
  EXPECT_EQ(matches_from_steps(CharSearcher(s_of(hay), U'é'), s_of(hay), false), (std::vector<Span>{{2, 4}, {5, 7}}));
  EXPECT_EQ(matches_from_steps(CharSearcher(s_of(hay), U'é'), s_of(hay), true), (std::vector<Span>{{5, 7}, {2, 4}}));
  std::mt19937 rng(3);
  const std::vector<std::string> alphabet = {"a", "é", "ɩ", "😀", "\xF0\x9F\x98\x81"};
  const char32_t needles[] = {U'a', U'é', U'😀'};
  for (int round = 0; round < rounds(3000); ++round) {
    std::string h = random_text(rng, alphabet, rng() % 30);
    char32_t c = needles[round % 3];
    u8 buf[4];
    std::string n(reinterpret_cast<char*>(buf), char_::encode_utf8_raw(c, buf));
    SCOPED_TRACE(h);
    ASSERT_EQ(all_forward(CharSearcher(s_of(h), c)), naive_forward(h, n));
    ASSERT_EQ(all_backward(CharSearcher(s_of(h), c)), naive_backward(h, n));
  }
}

TEST_P(SearchPaths, MemchrAtEveryAlignmentAndBlockEdge) {
  // The buffer is 64-aligned, so the offsets give every start within a
  // cache line; the lengths and hit positions sit at the edges of the
  // 16- and 32-byte vectors and of the 64-, 128- and 256-byte steps.
  alignas(64) u8 buf[64 + 600];
  const usize lengths[] = {0,   1,   15,  16,  17,  31,  32,  33,  47,  63,  64,  65,
                           95,  127, 128, 129, 191, 200, 257, 320, 384, 385, 511, 520};
  for (usize offset = 0; offset < 64; ++offset)
    for (usize len : lengths) {
      u8* text = buf + offset;
      std::fill(text, text + len, u8('.'));
      Slice<const u8> s(text, len);
      SCOPED_TRACE(testing::Message() << "offset " << offset << " len " << len);
      ASSERT_EQ(slice::memchr::memchr('x', s), None);
      ASSERT_EQ(slice::memchr::memrchr('x', s), None);
      if (len == 0) continue;
      for (usize at : {usize{0}, usize{1}, usize{15}, usize{16}, usize{31}, usize{32}, usize{33}, usize{63}, usize{64},
                       usize{127}, usize{128}, usize{255}, usize{256}, usize{319}, usize{320}, len / 2, len - 2,
                       len - 1}) {
        if (at >= len) continue;
        text[at] = 'x';
        ASSERT_EQ(slice::memchr::memchr('x', s), Some(at)) << at;
        ASSERT_EQ(slice::memchr::memrchr('x', s), Some(at)) << at;
        text[at] = '.';
      }
      // Several hits: first and last.
      text[0] = text[len - 1] = 'x';
      if (len > 2) text[len / 2] = 'x';
      ASSERT_EQ(slice::memchr::memchr('x', s), Some(usize{0}));
      ASSERT_EQ(slice::memchr::memrchr('x', s), Some(len - 1));
    }
}

TEST_P(SearchPaths, MemchrRandomAgainstStdFind) {
  std::mt19937 rng(5);
  std::vector<u8> buf(600);
  for (int round = 0; round < rounds(20000); ++round) {
    usize offset = rng() % 16, len = rng() % (buf.size() - 16);
    for (usize i = 0; i < len; ++i) buf[offset + i] = u8(rng() % 64 == 0 ? 0x80 : 'a' + rng() % 4);
    u8 x = rng() % 2 ? 0x80 : 'a';
    const u8* b = buf.data() + offset;
    Slice<const u8> s(b, len);
    auto first = std::find(b, b + len, x);
    Option<usize> want = first == b + len ? Option<usize>() : Option<usize>(usize(first - b));
    ASSERT_EQ(slice::memchr::memchr(x, s), want);
    auto last = std::find(std::reverse_iterator(b + len), std::reverse_iterator(b), x);
    Option<usize> want_last = last.base() == b ? Option<usize>() : Option<usize>(usize(last.base() - b - 1));
    ASSERT_EQ(slice::memchr::memrchr(x, s), want_last);
  }
}

TEST(Searchers, Debug) {
  auto show = [](const auto& v) { return test_support::format_with<fmt::Debug>(v, [](fmt::Formatter&) {}); };
  EXPECT_EQ(show(StrSearcher("ab", "")),
            "StrSearcher { haystack: \"ab\", needle: \"\", searcher: Empty(EmptyNeedle { position: 0, end: 2, "
            "is_match_fw: true, is_match_bw: true }) }");
  // The maximal suffix of "abab" is "bab", at 1; its period 2 is exact.
  EXPECT_EQ(show(StrSearcher("xabab", "abab").searcher().two_way),
            "TwoWaySearcher { crit_pos: 1, crit_pos_back: 3, period: 2, byteset: 25769803776, position: 0, end: 5, "
            "memory: 0, memory_back: 4 }");
  EXPECT_EQ(show(CharSearcher("aé", U'é')),
            "CharSearcher { haystack: \"aé\", finger: 0, finger_back: 3, needle: 'é', utf8_size: 2, "
            "utf8_encoded: [195, 169, 0, 0] }");
}

TEST_P(SearchPaths, BothEndsNeverCross) {
  // Alternating front and back searches hand out real, disjoint matches:
  // the front never passes the back cursor and the back never the front.
  std::mt19937 rng(11);
  for (int round = 0; round < rounds(5000); ++round) {
    std::string hay = random_text(rng, {"a", "b"}, rng() % 30);
    std::string needle = random_text(rng, {"a", "b"}, 1 + rng() % 3);
    StrSearcher s(s_of(hay), s_of(needle));
    usize front = 0, back = hay.size();
    for (int k = 0;; ++k) {
      auto m = k % 2 ? s.next_match_back() : s.next_match();
      if (m.is_none()) {
        if (k % 2 == 0 || s.next_match().is_none()) break;
        continue;
      }
      SCOPED_TRACE(hay + " / " + needle);
      ASSERT_EQ(hay.compare(m->first, needle.size(), needle), 0);
      ASSERT_GE(m->first, front);
      ASSERT_LE(m->second, back);
      (k % 2 ? back = m->first : front = m->second);
    }
  }
}

// ---- Both ends mixed.
//
// However the front and the back are interleaved, what the front hands out
// followed by what the back hands out, reversed, is the forward list: every
// boundary, match and piece once. (For needles that overlap themselves the
// two directions find different matches, so those needles are left out.)

namespace {

// Takes items from a random mix of the two ends until both are exhausted;
// `next(front)` gives Option<item>.
template <class Next>
auto take_mixed(std::mt19937& rng, Next next) {
  using Item = typename decltype(next(true))::value_type;
  std::vector<Item> front, back;
  bool front_done = false, back_done = false;
  while (!front_done || !back_done) {
    bool from_front = back_done || (!front_done && rng() % 2 == 0);
    auto item = next(from_front);
    if (item.is_none()) {
      (from_front ? front_done : back_done) = true;
      continue;
    }
    (from_front ? front : back).push_back(*item);
  }
  // Exhausted stays exhausted, at either end.
  EXPECT_TRUE(next(true).is_none());
  EXPECT_TRUE(next(false).is_none());
  front.insert(front.end(), back.rbegin(), back.rend());
  return front;
}

// A piece of the haystack as (offset, length), so empty pieces at different
// places differ.
Span place(str hay, str piece) { return {usize(piece.data() - hay.data()), piece.len()}; }

// Steps with runs of rejects merged: the searchers may cut a rejected
// stretch where the two ends met.
std::vector<std::string> merged_steps(const std::vector<SearchStep>& steps) {
  std::vector<SearchStep> out;
  for (const SearchStep& s : steps)
    if (s.is_reject() && !out.empty() && out.back().is_reject() && out.back().end == s.start)
      out.back().end = s.end;
    else
      out.push_back(s);
  std::vector<std::string> text;
  for (const SearchStep& s : out) text.push_back(debug(s));
  return text;
}

template <class S>
Option<SearchStep> step_of(S& s, bool front) {
  SearchStep step = front ? s.next() : s.next_back();
  if (step.is_done()) return None;
  return step;
}

template <class P>
void check_mixed(std::mt19937& rng, str hay, P pattern) {
  auto forward = [](auto it) {
    std::vector<typename decltype(it.next())::value_type> out;
    while (auto x = it.next()) out.push_back(*x);
    return out;
  };
  auto to_places = [&](const std::vector<str>& pieces) {
    std::vector<Span> out;
    for (str p : pieces) out.push_back(place(hay, p));
    return out;
  };
  using std::pair;
  {
    auto searcher = [&] { return str_::pattern::into_searcher(hay, str_::pattern::as_pattern(pattern)); };
    std::vector<SearchStep> all;
    for (auto s = searcher(); auto step = step_of(s, true);) all.push_back(*step);
    auto s = searcher();
    EXPECT_EQ(merged_steps(take_mixed(rng, [&](bool f) { return step_of(s, f); })), merged_steps(all))
        << "steps";
    auto m = searcher();
    auto mixed_matches = take_mixed(rng, [&](bool f) { return f ? m.next_match() : m.next_match_back(); });
    EXPECT_EQ(mixed_matches, all_forward(searcher())) << "next_match";
  }
  {
    auto it = hay.split(pattern);
    EXPECT_EQ(to_places(take_mixed(rng, [&](bool f) { return f ? it.next() : it.next_back(); })),
              to_places(forward(hay.split(pattern))))
        << "split";
    auto r = hay.rsplit(pattern);
    EXPECT_EQ(to_places(take_mixed(rng, [&](bool f) { return f ? r.next() : r.next_back(); })),
              to_places(forward(hay.rsplit(pattern))))
        << "rsplit";
    auto rev = hay.split(pattern).rev();
    EXPECT_EQ(to_places(take_mixed(rng, [&](bool f) { return f ? rev.next() : rev.next_back(); })),
              to_places(forward(hay.split(pattern).rev())))
        << "split().rev()";
  }
  {
    auto it = hay.matches(pattern);
    EXPECT_EQ(to_places(take_mixed(rng, [&](bool f) { return f ? it.next() : it.next_back(); })),
              to_places(forward(hay.matches(pattern))))
        << "matches";
    auto rev = hay.matches(pattern).rev();
    EXPECT_EQ(to_places(take_mixed(rng, [&](bool f) { return f ? rev.next() : rev.next_back(); })),
              to_places(forward(hay.matches(pattern).rev())))
        << "matches().rev()";
    auto idx = hay.match_indices(pattern);
    std::vector<usize> got, want;
    for (auto& [at, piece] : take_mixed(rng, [&](bool f) { return f ? idx.next() : idx.next_back(); })) {
      EXPECT_EQ(place(hay, piece).first, at);
      got.push_back(at);
    }
    for (auto& [at, piece] : forward(hay.match_indices(pattern))) want.push_back(at);
    EXPECT_EQ(got, want) << "match_indices";
    auto rev_idx = hay.match_indices(pattern).rev();
    got.clear();
    want.clear();
    for (auto& [at, piece] : take_mixed(rng, [&](bool f) { return f ? rev_idx.next() : rev_idx.next_back(); }))
      got.push_back(at);
    for (auto& [at, piece] : forward(hay.match_indices(pattern).rev())) want.push_back(at);
    EXPECT_EQ(got, want) << "match_indices().rev()";
  }
}

}  // namespace

TEST(BothEnds, EmptyNeedleMeetingPointOnce) {
  // The reported faults: the boundary where the ends meet came twice.
  auto idx = str("a").match_indices("");
  EXPECT_EQ(idx.next()->first, 0u);
  EXPECT_EQ(idx.next_back()->first, 1u);
  EXPECT_TRUE(idx.next().is_none());
  EXPECT_TRUE(idx.next_back().is_none());

  str ab = "ab";
  auto split = ab.split("");
  std::vector<Span> front, back;
  for (int k = 0; k < 5; ++k) {
    auto piece = k % 2 ? split.next_back() : split.next();
    if (piece.is_some()) (k % 2 ? back : front).push_back(place(ab, *piece));
  }
  front.insert(front.end(), back.rbegin(), back.rend());
  EXPECT_EQ(front, (std::vector<Span>{{0, 0}, {0, 1}, {1, 1}, {2, 0}}));  // "", "a", "b", ""

  StrSearcher s("", "");
  EXPECT_EQ(debug(s.next_back()), "Match(0, 0)");
  EXPECT_TRUE(s.next().is_done());
  EXPECT_TRUE(s.next_back().is_done());
}

TEST_P(SearchPaths, BothEndsRandomMixesAgreeWithForward) {
  std::mt19937 rng(17);
  const std::vector<std::string> alphabet = {"a", "b", "é", "😀"};
  for (int round = 0; round < rounds(600); ++round) {
    std::string h = random_text(rng, alphabet, rng() % 9);
    str hay = s_of(h);
    SCOPED_TRACE(h);
    for (const char* needle : {"", "b", "é", "ab", "aé", "b😀a"}) {
      SCOPED_TRACE(needle);
      check_mixed(rng, hay, str(needle));
    }
    for (char32_t c : {U'b', U'é', U'😀'}) {
      SCOPED_TRACE(u32(c));
      check_mixed(rng, hay, c);
    }
  }
}

// ---- Vector filter edges.

namespace {

// Which of the forward and backward matches and the two step sequences of
// `needle` in the bytes at `hay` differ from the naive search ("" if none).
std::string disagreement(const std::string& hay_text, const char* hay, usize len, const std::string& needle) {
  str h(hay, len), n(needle.data(), needle.size());
  auto forward = naive_forward(hay_text, needle), backward = naive_backward(hay_text, needle);
  if (all_forward(StrSearcher(h, n)) != forward) return "next_match";
  if (all_backward(StrSearcher(h, n)) != backward) return "next_match_back";
  if (matches_from_steps(StrSearcher(h, n), h, false) != forward) return "next";
  if (matches_from_steps(StrSearcher(h, n), h, true) != backward) return "next_back";
  return "";
}

}  // namespace

TEST_P(SearchPaths, EveryAlignmentAndBlockEdge) {
  // Haystacks at every start within a cache line, of lengths at the edges
  // of the filter's 16, 32, 64, 128 and 256 windows per step, with a needle
  // planted where a window range begins or ends. The letters are few, so
  // the filter's two bytes pass at many windows that then fail.
  std::mt19937 rng(21);
  alignas(64) char buf[64 + 600];
  const usize lengths[] = {1,   2,   15,  16,  17,  31,  32,  33,  63,  64,  65,  66,
                           127, 128, 129, 130, 160, 192, 193, 300, 400, 520};
  const std::vector<std::string> needles = {"b", "ab", "bca", "abcab", "cccccb", "abcabcabcabcabcabd",
                                            "cabbacabcacbabcbacabcbbacabcabcbacbb"};
  const usize plant_at[] = {0, 1, 14, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 255, 256, 319, 320, 383};
  for (usize offset = 0; offset < 64; ++offset)
    for (usize len : lengths)
      for (usize k = (offset + len) % 2; k < needles.size(); k += 2) {  // half the needles each time
        const std::string& needle = needles[k];
        if (needle.size() > len) continue;
        char* hay = buf + offset;
        std::string text = random_text(rng, {"a", "b", "c"}, len);
        // One plant per haystack, rotating through the places (and the
        // last possible one), keeps the count of searches down.
        usize choice = (offset + len) % (std::size(plant_at) + 1);
        usize at = choice == std::size(plant_at) ? len - needle.size() : plant_at[choice];
        if (at + needle.size() <= len) text.replace(at, needle.size(), needle);
        std::copy(text.begin(), text.end(), hay);
        std::string wrong = disagreement(text, hay, len, needle);
        if (!wrong.empty()) FAIL() << wrong << ": offset " << offset << " hay " << text << " needle " << needle;
      }
}

TEST_P(SearchPaths, LongProseAndSingleLetterHaystacks) {
  // Prose: the filter's rare bytes really are rare, and common words are
  // everywhere. A single letter: both filter bytes pass at every window,
  // so the filter and then the byte skip must give up and leave the
  // scan to the window tests.
  const std::string paragraph =
      "The quiet of the valley was broken only by the river, which ran fast and cold over the stones. "
      "Every spring the village sent its children to count the fish; every autumn the counting was "
      "forgotten. Nobody could say, when asked, why the bridge had been built so high above the water. ";
  std::string prose;
  std::mt19937 rng(33);
  while (prose.size() < 6000) {
    prose += paragraph;
    prose[prose.size() - 1 - rng() % 50] = "xyzQ"[rng() % 4];  // drift, so no two copies are equal
  }
  std::vector<std::string> needles = {"the", "The", "river", "counting", "bridge had been", "zebra", "e", " ", "."};
  for (int k = 0; k < 40; ++k) {
    usize len = 1 + rng() % 80, from = rng() % (prose.size() - len);
    std::string piece = prose.substr(from, len);
    needles.push_back(piece);
    piece[rng() % len] = 'W';
    needles.push_back(piece);
  }
  for (const std::string& needle : needles)
    EXPECT_EQ(disagreement(prose, prose.data(), prose.size(), needle), "") << needle;

  std::string letters(5000, 'a');
  std::vector<std::string> letter_needles = {"a", "aa", std::string(64, 'a'), "e", "ae", "ea"};
  for (usize len : {3, 4, 16, 64, 65}) {
    std::string n(len, 'a');
    n[len / 2] = 'e';
    letter_needles.push_back(n);
    n[len / 2] = 'a';
    n.back() = 'e';
    letter_needles.push_back(n);
  }
  for (const std::string& needle : letter_needles) {
    EXPECT_EQ(disagreement(letters, letters.data(), letters.size(), needle), "") << needle;
    // Planted once far in, after the filter has given up.
    std::string planted = letters;
    planted.replace(4000 - needle.size(), needle.size(), needle);
    EXPECT_EQ(disagreement(planted, planted.data(), planted.size(), needle), "") << needle << " planted";
  }
}
