// The path parser on arbitrary bytes: the components from the back are
// those from the front reversed, taking from both ends at once yields each
// once, what is left always parses to what is still to come, and a path
// rebuilt from its components equals it, hashes alike, and has the parent
// and file name the components say. The Debug form never fails.
#include <cstdlib>
#include <functional>
#include <vector>

#include "nusk/path/path.hpp"
#include "nusk/path/path_buf.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"

using namespace vesh::literals;
using nusk::path::Component;
using nusk::path::Components;
using nusk::path::Path;
using nusk::path::PathBuf;

namespace {

std::vector<Component> forward(Path p) {
  std::vector<Component> out;
  for (Component c : p.components()) out.push_back(c);
  return out;
}

struct Discard {
  vesh::fmt::Result write_str(vesh::str) { return vesh::Ok(); }
};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  // The first byte steers the mixed walk; the rest is the path.
  if (size == 0) return 0;
  unsigned steer = data[0];
  Path p = nusk::ffi::OsStr::from_bytes(vesh::Slice<const vesh::u8>(data + 1, size - 1));
  std::vector<Component> all = forward(p);

  std::vector<Component> back;
  Components it = p.components();
  while (auto c = it.next_back()) back.push_back(*c);
  check(std::vector<Component>(back.rbegin(), back.rend()) == all);

  std::vector<Component> front;
  back.clear();
  Components mixed = p.components();
  for (unsigned bit = 0;; ++bit) {
    bool from_front = ((steer >> (bit % 8)) & 1) != 0;
    auto c = from_front ? mixed.next() : mixed.next_back();
    if (c.is_none()) break;
    (from_front ? front : back).push_back(*c);
    std::vector<Component> rest(all.begin() + static_cast<long>(front.size()),
                                all.end() - static_cast<long>(back.size()));
    check(forward(mixed.as_path()) == rest);
  }
  front.insert(front.end(), back.rbegin(), back.rend());
  check(front == all);

  // The same components joined by single separators: an equal path.
  PathBuf rebuilt;
  for (const Component& c : all) rebuilt.push(c.as_os_str());
  check(rebuilt == p);
  check(std::hash<Path>()(p) == std::hash<PathBuf>()(rebuilt));
  check((p <=> rebuilt) == 0);

  bool has_parent = !all.empty() && all.back().kind() != Component::Kind::RootDir;
  check(p.parent().is_some() == has_parent);
  if (has_parent) check(forward(*p.parent()) == std::vector<Component>(all.begin(), all.end() - 1));
  check(p.file_name().is_some() == (!all.empty() && all.back().is_normal()));

  Discard sink;
  check(vesh::fmt::write(sink, "{:?} {}"_f, p, p.display()).is_ok());
  return 0;
}
