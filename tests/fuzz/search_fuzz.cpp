// Substring and byte search against a naive search, on both vector paths.
//
// The input's first byte chooses the needle's length and the alphabet; the
// other bytes are mapped into it (a few letters, so that needles and their
// near misses are everywhere, or all of ASCII) and split into needle and
// haystack. Every match from the front and from the back, the step
// sequences, and memchr / memrchr of the needle's first byte must equal
// what the naive search finds.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "vesh/arch/simd.hpp"
#include "vesh/slice/memchr.hpp"
#include "vesh/str.hpp"

namespace {

using vesh::usize;
using Span = std::pair<usize, usize>;

std::vector<Span> naive(const std::string& h, const std::string& n, bool back) {
  std::vector<Span> out;
  if (n.empty()) {  // every position, the text being ASCII
    for (usize i = 0; i <= h.size(); ++i) out.push_back(back ? Span{h.size() - i, h.size() - i} : Span{i, i});
    return out;
  }
  if (!back) {
    for (usize i = 0; i + n.size() <= h.size();)
      if (h.compare(i, n.size(), n) == 0) {
        out.push_back({i, i + n.size()});
        i += n.size();
      } else {
        ++i;
      }
  } else {
    for (usize end = h.size(); end >= n.size();)
      if (h.compare(end - n.size(), n.size(), n) == 0) {
        out.push_back({end - n.size(), end});
        end -= n.size();
      } else {
        --end;
      }
  }
  return out;
}

std::vector<Span> by_matches(vesh::str hay, vesh::str needle, bool back) {
  vesh::str_::pattern::StrSearcher s(hay, needle);
  std::vector<Span> out;
  while (auto m = back ? s.next_match_back() : s.next_match()) out.push_back(*m);
  return out;
}

// The matches among the steps, which must tile the haystack.
std::vector<Span> by_steps(vesh::str hay, vesh::str needle, bool back) {
  vesh::str_::pattern::StrSearcher s(hay, needle);
  std::vector<Span> out;
  usize covered = back ? hay.len() : 0;
  for (;;) {
    auto step = back ? s.next_back() : s.next();
    if (step.is_done()) break;
    if ((back ? step.end : step.start) != covered) std::abort();
    covered = back ? step.start : step.end;
    if (step.is_match()) out.push_back({step.start, step.end});
  }
  if (covered != (back ? 0 : hay.len())) std::abort();
  return out;
}

void check(const std::string& h, const std::string& n) {
  vesh::str hay(h.data(), h.size()), needle(n.data(), n.size());
  auto forward = naive(h, n, false), backward = naive(h, n, true);
  if (by_matches(hay, needle, false) != forward || by_steps(hay, needle, false) != forward) std::abort();
  if (by_matches(hay, needle, true) != backward || by_steps(hay, needle, true) != backward) std::abort();
  if (n.empty()) return;
  vesh::Slice<const vesh::u8> bytes(reinterpret_cast<const vesh::u8*>(h.data()), h.size());
  auto first = vesh::slice::memchr::memchr(static_cast<vesh::u8>(n[0]), bytes);
  auto last = vesh::slice::memchr::memrchr(static_cast<vesh::u8>(n[0]), bytes);
  usize want_first = h.find(n[0]), want_last = h.rfind(n[0]);
  if (first.is_some() != (want_first != std::string::npos) || (first.is_some() && *first != want_first)) std::abort();
  if (last.is_some() != (want_last != std::string::npos) || (last.is_some() && *last != want_last)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  if (size == 0) return 0;
  const unsigned char mode = data[0];
  std::string text;
  for (size_t i = 1; i < size; ++i)
    text += (mode & 0x80) ? static_cast<char>(data[i] & 0x7F) : static_cast<char>('a' + data[i] % 3);
  usize needle_len = (mode & 0x7F) % 70;
  if (needle_len > text.size()) needle_len = text.size();
  std::string needle = text.substr(0, needle_len), hay = text.substr(needle_len);
  for (auto level : {vesh::arch::SimdLevel::Sse2, vesh::arch::SimdLevel::Avx2}) {
    vesh::arch::limit_simd_level(level);
    check(hay, needle);
  }
  return 0;
}
