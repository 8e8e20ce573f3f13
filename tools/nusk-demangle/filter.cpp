#include "filter.hpp"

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
  std::size_t i = 0, n = text.size();
  if (!pending_.empty()) {
    // Finish the name that the previous piece ended in.
    while (i < n && is_name_char(static_cast<unsigned char>(text[i]))) ++i;
    pending_.append(text.substr(0, i));
    if (i == n && !last) return;
    std::string name = std::move(pending_);
    pending_.clear();
    write_name(name, out);
  }
  while (i < n) {
    std::size_t start = i;
    while (i < n && !is_name_char(static_cast<unsigned char>(text[i]))) ++i;
    out.append(text.substr(start, i - start));
    start = i;
    while (i < n && is_name_char(static_cast<unsigned char>(text[i]))) ++i;
    if (start == i) continue;
    if (i == n && !last) {
      pending_.assign(text.substr(start));
      return;
    }
    write_name(text.substr(start, i - start), out);
  }
}

}  // namespace nusk_demangle
