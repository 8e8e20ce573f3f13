// The environment's text parsers on arbitrary bytes: search paths split at
// every ":" and join back to the same bytes; environment entries (the bytes
// between NULs, made the process's environ) split at the first "=" after
// their first byte, each pair giving back its entry, and the entries
// without such "=" are the ones left out; a variable read by name finds
// the first entry of that name.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nusk/env.hpp"

namespace {

[[noreturn]] void fail() { std::abort(); }

std::string text(nusk::ffi::OsStr s) { return std::string(s.as_string_view()); }

void check_search_paths(const std::string& input) {
  std::vector<std::string> pieces;
  for (const nusk::path::PathBuf& p : nusk::env::split_paths(std::string_view(input)))
    pieces.push_back(text(p.as_os_str()));
  size_t colons = 0;
  for (char c : input) colons += c == ':';
  if (pieces.size() != colons + 1) fail();
  auto joined = nusk::env::join_paths(pieces);
  if (joined.is_err() || text(joined.unwrap().as_os_str()) != input) fail();
}

void check_entries(const std::string& input) {
  // Entries are the runs between NUL bytes; the last one needs no NUL.
  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t i = 0; i <= input.size(); ++i) {
    if (i == input.size() || input[i] == '\0') {
      entries.push_back(input.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<char*> fake;
  for (std::string& e : entries) fake.push_back(e.data());
  fake.push_back(nullptr);

  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<std::string> first_name_lookups;
  char** saved = environ;
  environ = fake.data();
  for (const auto& [name, value] : nusk::env::vars_os()) pairs.emplace_back(text(name), text(value));
  for (const auto& [name, value] : pairs) {
    // The first entry of the name is what a read by name gives.
    vesh::Option<nusk::ffi::OsString> found = nusk::env::var_os(std::string_view(name));
    first_name_lookups.push_back(found.is_some() ? text(found->as_os_str()) : std::string(1, '\0'));
  }
  environ = saved;

  size_t next = 0;
  for (const std::string& e : entries) {
    size_t eq = e.size() < 2 ? std::string::npos : e.find('=', 1);
    if (eq == std::string::npos) continue;
    if (next == pairs.size()) fail();
    if (pairs[next].first + "=" + pairs[next].second != e || pairs[next].first.size() != eq) fail();
    ++next;
  }
  if (next != pairs.size()) fail();
  for (size_t i = 0; i < pairs.size(); ++i) {
    const std::string& name = pairs[i].first;
    size_t first = 0;
    while (pairs[first].first != name) ++first;
    if (first_name_lookups[i] != pairs[first].second) fail();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (input.find('\0') == std::string::npos) check_search_paths(input);
  check_entries(input);
  return 0;
}
