#include "filter.hpp"

#include <emmintrin.h>

#include "demangle/demangle.hpp"
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;

namespace nusk_demangle {

namespace {

struct NameChars {
  bool table[256] = {};
  constexpr NameChars() {
    for (int c = 0; c < 256; ++c)
      table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
                 c == '.';
  }
};
constexpr NameChars NAME_CHARS;

bool is_name_char(unsigned char c) { return NAME_CHARS.table[c]; }

// One bit per byte of the 16 at `p`: set for the characters of names.
// Bytes of 128 and up are negative as signed bytes and fall outside every
// range.
unsigned name_char_mask(const char* p) {
  __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));
  __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                 _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
  __m128i digit =
      _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(c, _mm_set1_epi8('9' + 1)));
  __m128i other = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('_')), _mm_cmpeq_epi8(c, _mm_set1_epi8('$'))),
                               _mm_cmpeq_epi8(c, _mm_set1_epi8('.')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), other)));
}

// The end of the run from `i` of bytes that are name characters (`names`)
// or are not: 16 bytes classified at a step, which matters because a name
// is a few dozen bytes and every byte of the text is looked at.
std::size_t run_end(const char* s, std::size_t i, std::size_t n, bool names) {
  unsigned flip = names ? 0xFFFFu : 0u;
  for (; i + 16 <= n; i += 16) {
    unsigned stop = name_char_mask(s + i) ^ flip;
    if (stop != 0) return i + static_cast<std::size_t>(__builtin_ctz(stop));
  }
  while (i < n && is_name_char(static_cast<unsigned char>(s[i])) == names) ++i;
  return i;
}

struct StringSink {
  std::string* out;
  vesh::fmt::Result write_str(vesh::str s) {
    out->append(s.data(), s.len());
    return vesh::Ok();
  }
};

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

void Filter::write_name(std::string_view name, std::string& out) const {
  bool candidate = starts_with(name, "_ZN") || starts_with(name, "__ZN") || starts_with(name, "_R") ||
                   starts_with(name, "__R") || (options_.cpp && starts_with(name, "_Z"));
  if (!candidate) {
    out.append(name);
    return;
  }
  // Name characters are ASCII, so a name is always valid text.
  auto d = demangle::demangle(vesh::str(name.data(), name.size()), {.cpp = options_.cpp});
  if (d.form() == demangle::Form::None) {
    out.append(name);
    return;
  }
  StringSink sink{&out};
  if (options_.no_hash) {
    (void)vesh::fmt::write(sink, "{:#}"_f, d);
  } else {
    (void)vesh::fmt::write(sink, "{}"_f, d);
  }
}

void Filter::feed(std::string_view text, std::string& out, bool last) {
  const char* s = text.data();
  std::size_t i = 0, n = text.size();
  if (!pending_.empty()) {
    // Finish the name that the previous piece ended in.
    i = run_end(s, 0, n, true);
    pending_.append(text.substr(0, i));
    if (i == n && !last) return;
    std::string name = std::move(pending_);
    pending_.clear();
    write_name(name, out);
  }
  while (i < n) {
    std::size_t start = i;
    i = run_end(s, i, n, false);
    out.append(text.substr(start, i - start));
    start = i;
    i = run_end(s, i, n, true);
    if (start == i) continue;
    if (i == n && !last) {
      pending_.assign(text.substr(start));
      return;
    }
    write_name(text.substr(start, i - start), out);
  }
}

}  // namespace nusk_demangle
