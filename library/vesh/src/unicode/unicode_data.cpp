// The property lookups over the generated tables in unicode_data_tables.cpp.

#include "vesh/unicode/unicode_data.hpp"

namespace vesh::unicode::unicode_data {

namespace {

constexpr u32 decode_prefix_sum(u32 header) { return header & ((1u << 21) - 1); }
constexpr usize decode_length(u32 header) { return header >> 21; }

template <usize RUNS, usize OFFSETS>
bool skip_search(u32 needle, const u32 (&short_offset_runs)[RUNS], const u8 (&offsets)[OFFSETS]) {
  // Only the code point bits take part in the comparison. The last header's
  // code point lies beyond every character, so the index found is always a
  // valid header; a char32_t beyond the code space is turned away first, as
  // it could pass that header and read past the table.
  if (needle > 0x10FFFF) return false;
  usize lo = 0;
  usize hi = RUNS;
  u32 key = needle << 11;
  while (lo < hi) {
    usize mid = lo + (hi - lo) / 2;
    u32 probe = short_offset_runs[mid] << 11;
    if (probe <= key)
      lo = mid + 1;
    else
      hi = mid;
  }
  usize last_idx = lo;

  usize offset_idx = decode_length(short_offset_runs[last_idx]);
  usize length = last_idx + 1 < RUNS ? decode_length(short_offset_runs[last_idx + 1]) - offset_idx : OFFSETS - offset_idx;
  u32 prev = last_idx > 0 ? decode_prefix_sum(short_offset_runs[last_idx - 1]) : 0;

  u32 total = needle - prev;
  u32 prefix_sum = 0;
  for (usize i = 0; i + 1 < length; ++i) {
    prefix_sum += offsets[offset_idx];
    if (prefix_sum > total) break;
    ++offset_idx;
  }
  return offset_idx % 2 == 1;
}

template <usize CHUNKS, usize INDEX_CHUNKS, usize CANONICAL, usize MAPPING>
bool bitset_search(u32 needle, const u8 (&chunks_map)[CHUNKS], const u8 (&index_chunks)[INDEX_CHUNKS][16],
                   const u64 (&canonical)[CANONICAL], const u8 (&mapping)[MAPPING][2]) {
  usize bucket = needle / 64;
  usize chunk_map_idx = bucket / 16;
  if (chunk_map_idx >= CHUNKS) return false;
  usize chunk_idx = chunks_map[chunk_map_idx];
  usize idx = index_chunks[chunk_idx][bucket % 16];
  u64 word;
  if (idx < CANONICAL) {
    word = canonical[idx];
  } else {
    const u8* m = mapping[idx - CANONICAL];
    word = canonical[m[0]];
    u8 transform = m[1];
    if (transform & (1 << 6)) word = ~word;
    u32 quantity = transform & 63;
    word = (transform & (1 << 7)) ? word >> quantity : (word << quantity) | (word >> ((64 - quantity) & 63));
  }
  return (word >> (needle % 64)) & 1;
}

}  // namespace

#define VORN_SKIP_SEARCH_LOOKUP(name) \
  bool name::lookup(char32_t c) { return skip_search(static_cast<u32>(c), name::SHORT_OFFSET_RUNS, name::OFFSETS); }
#define VORN_BITSET_LOOKUP(name)                                                                               \
  bool name::lookup(char32_t c) {                                                                              \
    return bitset_search(static_cast<u32>(c), name::BITSET_CHUNKS_MAP, name::BITSET_INDEX_CHUNKS,              \
                         name::BITSET_CANONICAL, name::BITSET_MAPPING);                                        \
  }

VORN_SKIP_SEARCH_LOOKUP(alphabetic)
VORN_SKIP_SEARCH_LOOKUP(case_ignorable)
VORN_SKIP_SEARCH_LOOKUP(cased)
VORN_SKIP_SEARCH_LOOKUP(grapheme_extend)
VORN_SKIP_SEARCH_LOOKUP(n)
VORN_SKIP_SEARCH_LOOKUP(white_space)
VORN_BITSET_LOOKUP(lowercase)
VORN_BITSET_LOOKUP(uppercase)

#undef VORN_SKIP_SEARCH_LOOKUP
#undef VORN_BITSET_LOOKUP

}  // namespace vesh::unicode::unicode_data
