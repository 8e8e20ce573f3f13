// The printable test over the generated tables in printable_tables.cpp.

#include "vesh/unicode/printable.hpp"

namespace vesh::unicode::printable {

namespace {

template <usize UPPERS, usize LOWERS, usize RUNS>
bool check(u16 x, const u8 (&singleton_uppers)[UPPERS][2], const u8 (&singleton_lowers)[LOWERS],
           const u8 (&runs)[RUNS]) {
  u8 xupper = static_cast<u8>(x >> 8);
  u8 xlower = static_cast<u8>(x & 0xFF);
  usize lowerstart = 0;
  for (usize u = 0; u < UPPERS; ++u) {
    u8 upper = singleton_uppers[u][0];
    usize lowerend = lowerstart + singleton_uppers[u][1];
    if (upper == xupper) {
      for (usize i = lowerstart; i < lowerend; ++i)
        if (singleton_lowers[i] == xlower) return false;
    } else if (upper > xupper) {
      break;
    }
    lowerstart = lowerend;
  }

  i32 v = x;
  bool printable = true;
  for (usize i = 0; i < RUNS;) {
    i32 len = runs[i++];
    if (len & 0x80) len = ((len & 0x7F) << 8) | runs[i++];
    v -= len;
    if (v < 0) break;
    printable = !printable;
  }
  return printable;
}

}  // namespace

bool is_printable(char32_t c) {
  u32 x = static_cast<u32>(c);
  u16 lower = static_cast<u16>(x);
  if (x < 0x10000) return check(lower, PLANE0_SINGLETON_UPPERS, PLANE0_SINGLETON_LOWERS, PLANE0_RUNS);
  if (x < 0x20000) return check(lower, PLANE1_SINGLETON_UPPERS, PLANE1_SINGLETON_LOWERS, PLANE1_RUNS);
  // The supplementary ideographic planes and beyond are assigned in a few
  // long blocks; fixed ranges are smaller than tables there.
  if (0x2A6DE <= x && x < 0x2A700) return false;
  if (0x2B735 <= x && x < 0x2B740) return false;
  if (0x2B81E <= x && x < 0x2B820) return false;
  if (0x2CEA2 <= x && x < 0x2CEB0) return false;
  if (0x2EBE1 <= x && x < 0x2F800) return false;
  if (0x2FA1E <= x && x < 0x30000) return false;
  if (0x3134B <= x && x < 0xE0100) return false;
  if (0xE01F0 <= x) return false;  // also what a char32_t beyond the code space holds
  return true;
}

}  // namespace vesh::unicode::printable
