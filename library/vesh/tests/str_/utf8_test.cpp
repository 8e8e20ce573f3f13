// Validation and lossy chunking, checked against a reference built from
// the encoder alone: a byte run is acceptable exactly when it is a prefix of
// the UTF-8 form of some scalar value. Validation runs on each vector path;
// the block validator of the wide path must report exactly what the scalar
// validator reports, at every alignment and around its block edges.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "simd_paths.hpp"
#include "test_sink.hpp"
#include "vesh/str.hpp"

using namespace vesh;
using Bytes = std::vector<u8>;
using test_support::rounds;

class Utf8Paths : public test_support::SimdPaths {};
VORN_TEST_SIMD_PATHS(Utf8Paths);

namespace {

Slice<const u8> view(const Bytes& b) { return Slice<const u8>(b.data(), b.size()); }

// Every prefix of every scalar value's encoding, packed with its length.
class Prefixes {
 public:
  Prefixes() {
    for (u32 c = 0; c <= 0x10FFFF; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      u8 buf[4];
      usize n = char_::encode_utf8_raw(char32_t(c), buf);
      for (usize k = 1; k <= n; ++k) (k == n ? complete_ : partial_).insert(pack(buf, k));
    }
  }
  bool is_prefix(const u8* p, usize k) const { return partial_.count(pack(p, k)) || complete_.count(pack(p, k)); }
  bool is_complete(const u8* p, usize k) const { return complete_.count(pack(p, k)) != 0; }

 private:
  static u64 pack(const u8* p, usize k) {
    u64 v = k;
    for (usize i = 0; i < k; ++i) v = (v << 8) | p[i];
    return v;
  }
  std::unordered_set<u64> partial_, complete_;
};

const Prefixes& prefixes() {
  static Prefixes p;
  return p;
}

// What the reference sees at `i`: a whole character of `len` bytes, or a
// failure whose acceptable prefix is `len` bytes long (0 when even the
// first byte starts nothing), `at_end` when the input ran out inside it.
struct Step {
  bool ok;
  usize len;
  bool at_end;
};
Step step_at(const Bytes& b, usize i) {
  usize k = 0;
  while (k < 4 && i + k < b.size() && prefixes().is_prefix(&b[i], k + 1)) ++k;
  if (k > 0 && prefixes().is_complete(&b[i], k)) return {true, k, false};
  return {false, k, k > 0 && i + k == b.size()};
}

Result<void, str_::Utf8Error> reference_validate(const Bytes& b) {
  usize i = 0;
  while (i < b.size()) {
    Step s = step_at(b, i);
    if (s.ok) {
      i += s.len;
      continue;
    }
    if (s.at_end) return Err(str_::Utf8Error(i, None));
    return Err(str_::Utf8Error(i, u8(s.len == 0 ? 1 : s.len)));
  }
  return Ok();
}

using Chunk = std::pair<std::string, Bytes>;
std::vector<Chunk> reference_chunks(const Bytes& b) {
  std::vector<Chunk> out;
  usize i = 0, start = 0;
  while (i < b.size()) {
    Step s = step_at(b, i);
    if (s.ok) {
      i += s.len;
      continue;
    }
    usize broken = s.len == 0 ? 1 : s.len;
    out.push_back({std::string(b.begin() + start, b.begin() + i), Bytes(b.begin() + i, b.begin() + i + broken)});
    i += broken;
    start = i;
  }
  if (start < b.size()) out.push_back({std::string(b.begin() + start, b.end()), {}});
  return out;
}

std::vector<Chunk> chunks_of(const Bytes& b) {
  std::vector<Chunk> out;
  for (auto c : str_::lossy::Utf8Lossy::from_bytes(view(b)).chunks())
    out.push_back({std::string(c.valid.data(), c.valid.len()), Bytes(c.broken.begin(), c.broken.end())});
  return out;
}

std::string display(const str_::Utf8Error& e) {
  return test_support::format_with<fmt::Display>(e, [](fmt::Formatter&) {});
}

// Bytes drawn so that leads, continuation bytes and ASCII all occur often.
Bytes random_bytes(std::mt19937& rng, usize n) {
  static const u8 interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                   0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  Bytes b(n);
  for (auto& x : b)
    x = rng() % 3 == 0 ? u8(rng()) : interesting[rng() % sizeof(interesting)];
  return b;
}

}  // namespace

TEST(Utf8, ClassicCases) {
  struct Case {
    Bytes bytes;
    bool ok;
    usize valid_up_to;
    Option<usize> error_len;
  };
  const Case cases[] = {
      {{}, true, 0, None},
      {{'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, true, 0, None},
      {{0xC3, 0x28}, false, 0, 1},
      {{0xE2, 0x82}, false, 0, None},            // incomplete at the end
      {{'a', 0xF0, 0x9F, 0x98}, false, 1, None},  // incomplete four-byte
      {{0xED, 0xA0, 0x80}, false, 0, 1},          // a surrogate
      {{0xF4, 0x90, 0x80, 0x80}, false, 0, 1},    // above U+10FFFF
      {{0xC0, 0x80}, false, 0, 1},                // overlong two-byte
      {{0xE0, 0x80, 0x80}, false, 0, 1},          // overlong three-byte
      {{0xF0, 0x80, 0x80, 0x80}, false, 0, 1},    // overlong four-byte
      {{0xE2, 0x82, 0x41}, false, 0, 2},
      {{0xF0, 0x9F, 0x98, 0x41}, false, 0, 3},
      {{0x80}, false, 0, 1},
      {{'a', 'b', 0xF5}, false, 2, 1},
      {{0xFF}, false, 0, 1},
      {{0xF4, 0x8F, 0xBF, 0xBF}, true, 0, None},  // U+10FFFF
      {{0xED, 0x9F, 0xBF}, true, 0, None},        // U+D7FF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    auto r = str_::from_utf8(view(c.bytes));
    ASSERT_EQ(r.is_ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(r.unwrap_err().valid_up_to(), c.valid_up_to);
      EXPECT_EQ(r.unwrap_err().error_len(), c.error_len);
    }
  }
}

TEST_P(Utf8Paths, AsciiSkipFindsErrorsAtEveryOffset) {
  // The block skips must stop exactly at the first non-ASCII byte, whatever
  // the alignment and however long the ASCII run before it.
  for (usize offset = 0; offset < 64; ++offset)
    for (usize at : {0, 1, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 130, 190}) {
      Bytes b(offset + 200, 'x');
      b[offset + at] = 0xFF;
      Slice<const u8> s(b.data() + offset, b.size() - offset);
      auto r = str_::from_utf8(s);
      ASSERT_TRUE(r.is_err());
      EXPECT_EQ(r.unwrap_err().valid_up_to(), at) << offset;
    }
}

TEST_P(Utf8Paths, RandomBytesAgreeWithReference) {
  std::mt19937 rng(1);
  for (int round = 0; round < rounds(20000); ++round) {
    Bytes b = random_bytes(rng, rng() % (round % 4 == 0 ? 64 : 12));
    SCOPED_TRACE(testing::PrintToString(b));
    auto expect = reference_validate(b);
    auto got = str_::from_utf8(view(b));
    ASSERT_EQ(got.is_ok(), expect.is_ok());
    if (got.is_err()) {
      ASSERT_EQ(got.unwrap_err(), expect.unwrap_err());
    }
    ASSERT_EQ(chunks_of(b), reference_chunks(b));
  }
}

TEST(Utf8, ErrorDisplayAndDebug) {
  const Bytes bad = {0xC3, 0x28}, cut = {0xE2, 0x82};
  auto e1 = str_::from_utf8(view(bad)).unwrap_err();
  auto e2 = str_::from_utf8(view(cut)).unwrap_err();
  EXPECT_EQ(display(e1), "invalid utf-8 sequence of 1 bytes from index 0");
  EXPECT_EQ(display(e2), "incomplete utf-8 byte sequence from index 0");
  EXPECT_EQ(test_support::format_with<fmt::Display>(e2, [](fmt::Formatter& f) { f.set_width(46); }),
            "incomplete utf-8 byte sequence from index 0   ");
  EXPECT_EQ(test_support::format_with<fmt::Debug>(e1, [](fmt::Formatter&) {}),
            "Utf8Error { valid_up_to: 0, error_len: Some(1) }");
  EXPECT_EQ(test_support::format_with<fmt::Debug>(e2, [](fmt::Formatter&) {}),
            "Utf8Error { valid_up_to: 0, error_len: None }");
}

TEST(Utf8, MutableViewChangesAsciiCase) {
  char text[] = "Héllo, World";
  auto t = str_::from_utf8_mut(Slice<u8>(reinterpret_cast<u8*>(text), sizeof text - 1)).unwrap();
  t.make_ascii_uppercase();
  EXPECT_EQ(str(t), str("HéLLO, WORLD"));
  t.make_ascii_lowercase();
  EXPECT_EQ(str(t), str("héllo, world"));
  EXPECT_TRUE(str("HeLLo").eq_ignore_ascii_case("hello"));
  EXPECT_FALSE(str("É").eq_ignore_ascii_case("é"));
}

TEST(Lossy, Chunks) {
  struct Case {
    Bytes bytes;
    std::vector<Chunk> chunks;
  };
  const Case cases[] = {
      {{}, {}},
      {{0x61, 0xFF, 0x62}, {{"a", {0xFF}}, {"b", {}}}},
      {{0xE2, 0x82, 0x41}, {{"", {0xE2, 0x82}}, {"A", {}}}},
      {{0xF0, 0x9F, 0x98}, {{"", {0xF0, 0x9F, 0x98}}}},
      {{0xED, 0xA0, 0x80}, {{"", {0xED}}, {"", {0xA0}}, {"", {0x80}}}},
      {{'x', 0xC3}, {{"x", {0xC3}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(chunks_of(c.bytes), c.chunks);
  }
}

TEST(Lossy, Display) {
  auto show = [](const Bytes& b, Option<usize> width) {
    auto lossy = str_::lossy::Utf8Lossy::from_bytes(view(b));
    return test_support::format_with<fmt::Display>(lossy, [&](fmt::Formatter& f) { f.set_width(width); });
  };
  EXPECT_EQ(show({0x61, 0xFF}, None), "a\xEF\xBF\xBD");
  EXPECT_EQ(show({0x61, 0xFF, 0xFF, 0x62}, None), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
  EXPECT_EQ(show({'a', 'b'}, 5), "ab   ");
  EXPECT_EQ(show({0x61, 0xFF}, 5), "a\xEF\xBF\xBD");
  EXPECT_EQ(show({}, 3), "   ");
}

// ---- The block validator against the scalar one.

namespace {

// Valid text of about `n` bytes from characters of the given widths.
Bytes random_text(std::mt19937& rng, usize n, std::vector<usize> widths) {
  static const char32_t samples[][3] = {{U'a', U' ', U'~'}, {U'é', U'\u07FF', U'\u0080'},
                                        {U'€', U'\uFFFF', U'\u0800'}, {U'😀', U'\U00010000', U'\U0010FFFF'}};
  Bytes out;
  while (out.size() < n) {
    const char32_t* pick = samples[widths[rng() % widths.size()] - 1];
    u8 buf[4];
    usize k = char_::encode_utf8_raw(pick[rng() % 3], buf);
    out.insert(out.end(), buf, buf + k);
  }
  return out;
}

Result<void, str_::Utf8Error> validate_on(vesh::arch::SimdLevel level, Slice<const u8> bytes) {
  vesh::arch::limit_simd_level(level);
  auto r = str_::validations::run_utf8_validation(bytes);
  vesh::arch::limit_simd_level(vesh::arch::SimdLevel::Avx2);
  return r;
}

// Byte runs that a block validator might mishandle at a block edge: valid
// characters of each width, and each kind of error.
const std::vector<Bytes> PIECES = {
    {0xC3, 0xA9},        {0xE2, 0x82, 0xAC},       {0xF0, 0x9F, 0x98, 0x80}, {0xF4, 0x8F, 0xBF, 0xBF},
    {0xED, 0x9F, 0xBF},  {0xC3},                   {0xE2, 0x82},             {0xF0, 0x9F, 0x98},
    {0x80},              {0xBF, 0xBF},             {0xC0, 0x80},             {0xC1, 0xBF},
    {0xE0, 0x80, 0x80},  {0xE0, 0x9F, 0xBF},       {0xED, 0xA0, 0x80},       {0xF0, 0x8F, 0xBF, 0xBF},
    {0xF4, 0x90, 0x80, 0x80}, {0xF5, 0x80, 0x80, 0x80}, {0xFF},             {0xE2, 0x82, 0x41},
    {0xF0, 0x9F, 0x98, 0x41}, {0xC3, 0xA9, 0xA9},  {0xE2, 0x28, 0xA1},       {0xF8, 0x88, 0x80, 0x80, 0x80},
    {0xC0},              {0xC2},                   {0xDF},                   {0xE0},
    {0xEF},              {0xF0},                   {0xF4},                   {0xF5},
    {0xE0, 0xA0},        {0xF0, 0x90},             {0xF0, 0x90, 0x80},
};

}  // namespace

TEST(Utf8Blocks, AgreeWithScalarAtEveryAlignmentAndBlockEdge) {
  // Each piece just before, on and just after the edges of the 32-byte
  // vectors, the 64-byte blocks and the 128- and 256-byte ASCII steps (which lie
  // where the input's address says), in ASCII and in multi-byte text, and
  // at the very end of the input, from every start within a cache line.
  std::mt19937 rng(4);
  alignas(64) u8 buf[64 + 700];
  const std::vector<std::vector<usize>> backgrounds = {{1}, {2}, {3}, {4}, {1, 2, 3, 4}};
  for (usize offset = 0; offset < 64; ++offset)
    for (const Bytes& piece : PIECES) {
      usize index = static_cast<usize>(&piece - PIECES.data());
      Bytes text = random_text(rng, 600, backgrounds[(offset + index) % backgrounds.size()]);
      usize first_block = 64 - (offset & 31);  // where the aligned blocks begin
      for (usize edge : {usize{0}, usize{64}, first_block, first_block + 32, first_block + 64, first_block + 192,
                         first_block + 320, first_block + 448})
        for (usize back = 0; back <= 4; ++back) {
          // Under sanitizers only the piece starting on the edge, one byte
          // before it and ending on it.
          if (edge < back || (test_support::ROUND_DIVISOR > 1 && back > 1 && back != piece.size())) continue;
          usize at = edge - back;
          // The piece starts on a character boundary of the background.
          while (at < text.size() && (text[at] & 0xC0) == 0x80) ++at;
          // Text after the piece: enough for the next block and a little
          // more, so that what the piece leaves open is checked there.
          Bytes inside(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), at + 100)));
          inside.insert(inside.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
          Bytes at_end(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at));
          at_end.insert(at_end.end(), piece.begin(), piece.end());
          for (const Bytes* b : {&inside, &at_end}) {
            std::copy(b->begin(), b->end(), buf + offset);
            Slice<const u8> s(buf + offset, b->size());
            auto scalar = validate_on(vesh::arch::SimdLevel::Sse2, s);
            auto wide = validate_on(vesh::arch::SimdLevel::Avx2, s);
            // Described only on failure: printing every input costs more
            // than validating it.
            if (wide.is_ok() != scalar.is_ok() || (scalar.is_err() && !(wide.unwrap_err() == scalar.unwrap_err())))
              FAIL() << "offset " << offset << " at " << at << " " << testing::PrintToString(*b);
          }
        }
    }
}

TEST_P(Utf8Paths, LongTextWithFaultsAgreesWithReference) {
  // Text long enough for the block validator, with up to three faults: a
  // random byte, a byte dropped or a piece from the list above.
  std::mt19937 rng(8);
  const std::vector<std::vector<usize>> backgrounds = {{1}, {2, 3}, {4}, {1, 2, 3, 4}, {1, 1, 1, 4}};
  for (int round = 0; round < rounds(3000); ++round) {
    Bytes b = random_text(rng, 64 + rng() % 600, backgrounds[round % backgrounds.size()]);
    for (usize k = rng() % 4; k > 0; --k) {
      usize at = rng() % b.size();
      switch (rng() % 3) {
        case 0:
          b[at] = u8(rng());
          break;
        case 1:
          b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        default: {
          const Bytes& piece = PIECES[rng() % PIECES.size()];
          b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
        }
      }
    }
    if (rng() % 4 == 0) b.resize(b.size() - rng() % 4);  // cut, maybe inside a character
    auto expect = reference_validate(b);
    auto got = str_::from_utf8(view(b));
    if (got.is_ok() != expect.is_ok() || (got.is_err() && !(got.unwrap_err() == expect.unwrap_err())))
      FAIL() << testing::PrintToString(b);
  }
}
