// The path parser: both ends of Components, what is left between them,
// and the comparison of two parsers.

#include "nusk/path/components.hpp"

#include "nusk/path/path.hpp"
#include "nusk/sys/unix/memchr.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/panicking.hpp"

namespace nusk::path {

namespace {

constexpr u8 SEP = '/';

vesh::Slice<const u8> bytes(const u8* p, usize n) { return vesh::Slice<const u8>(p, n); }

[[noreturn]] VORN_COLD void unreachable() { vesh::panicking::panic("internal error: entered unreachable code"); }

}  // namespace

// True for "." and "./a", false for ".a" and "..", whose second byte is not a separator. After a
// root the dot is not a component of its own.
bool Components::include_cur_dir() const {
  if (has_physical_root_) return false;
  if (len_ == 0 || path_[0] != '.') return false;
  return len_ == 1 || path_[1] == SEP;
}

// Bytes at the front that belong to the root or the leading dot: 1 for "/a" and "./a", 0 for "a".
// The two never add up to 2, since include_cur_dir is false when there is a root. Once the front
// is past StartDir it has consumed them, so nothing is held back; this relies on Body and Done
// ordering after StartDir.
usize Components::len_before_body() const {
  if (front_ > State::StartDir) return 0;
  return usize{has_physical_root_} + usize{include_cur_dir()};
}

// Only measures; the caller moves the parser by `size`, which includes the separator when there is
// one. "usr/lib" gives the piece "usr" and size 4, and the remaining "lib" has size 3.
vesh::Option<Component> Components::parse_next_component(usize& size) const {
  vesh::Option<usize> sep = sys::unix::memchr::memchr(SEP, bytes(path_, len_));
  usize n = sep.is_some() ? *sep : len_;
  size = n + usize{sep.is_some()};
  return parse_single_component(path_, n);
}

vesh::Option<Component> Components::parse_next_component_back(usize& size) const {
  // The search starts behind the root, so that its slash is not taken for a separator between
  // pieces. In "/usr/lib" the slash is found at 3 from start 1, the piece begins at 5 and size is
  // 4, which leaves "/usr"; the next call finds no slash, has size 3 and leaves "/".
  usize start = len_before_body();
  vesh::Option<usize> sep = sys::unix::memchr::memrchr(SEP, bytes(path_ + start, len_ - start));
  usize from = sep.is_some() ? start + *sep + 1 : start;
  size = len_ - from + usize{sep.is_some()};
  return parse_single_component(path_ + from, len_ - from);
}

void Components::trim_left() {
  // Ends because each piece has a size of at least 1: an empty piece here has a separator after
  // it.
  while (len_ > 0) {
    usize size;
    if (parse_next_component(size).is_some()) return;
    path_ += size;
    len_ -= size;
  }
}

void Components::trim_right() {
  // Stops at the root or leading dot, which must survive the trimming.
  while (len_ > len_before_body()) {
    usize size;
    if (parse_next_component_back(size).is_some()) return;
    len_ -= size;
  }
}

vesh::Option<Component> Components::next_from_the_start() {
  while (!finished()) {
    switch (front_) {
      case State::Prefix:
        // No path has a prefix on this platform.
        front_ = State::StartDir;
        break;
      case State::StartDir:
        front_ = State::Body;
        if (has_physical_root_) {
          ++path_;
          --len_;
          return Component::RootDir();
        }
        // Only the dot is consumed. "./a" leaves "/a", and the Body state then parses an empty
        // piece of size 1 before it reaches "a".
        if (include_cur_dir()) {
          ++path_;
          --len_;
          return Component::CurDir();
        }
        break;
      case State::Body:
        if (len_ == 0) {
          front_ = State::Done;
          break;
        }
        {
          usize size;
          vesh::Option<Component> c = parse_next_component(size);
          path_ += size;
          len_ -= size;
          // A piece that is no component has already been stepped over, so the loop goes on with
          // the shorter rest.
          if (c.is_some()) return c;
        }
        break;
      case State::Done:
        unreachable();
    }
  }
  return vesh::None;
}

vesh::Option<Component> Components::next_back() {
  while (!finished()) {
    switch (back_) {
      case State::Body:
        // The body is used up from the back; what is left can only be the root or the leading dot,
        // which StartDir hands out.
        if (len_ <= len_before_body()) {
          back_ = State::StartDir;
          break;
        }
        {
          usize size;
          vesh::Option<Component> c = parse_next_component_back(size);
          len_ -= size;
          if (c.is_some()) return c;
        }
        break;
      case State::StartDir:
        back_ = State::Prefix;
        if (has_physical_root_) {
          --len_;
          return Component::RootDir();
        }
        if (include_cur_dir()) {
          --len_;
          return Component::CurDir();
        }
        break;
      case State::Prefix:
        back_ = State::Done;
        return vesh::None;
      case State::Done:
        unreachable();
    }
  }
  return vesh::None;
}

// Trims a copy, so the parser itself does not move. An end that is not in Body is left alone: at
// the front, trimming could cut off a root or leading dot not yet handed out. Path::parent relies
// on this after next_back: "/usr/lib" becomes "/usr".
Path Components::as_path() const {
  Components c = *this;
  if (c.front_ == State::Body) c.trim_left();
  if (c.back_ == State::Body) c.trim_right();
  return Path(ffi::OsStr::from_bytes(bytes(c.path_, c.len_)));
}

std::strong_ordering compare_components(Components left, Components right) {
  // Bytes both paths share up to the separator before their first
  // difference hold the same components in both, so the parse can start
  // after them; equal bytes are equal paths.
  if (left.front_ == right.front_ && left.back_ == State::Body && right.back_ == State::Body) {
    usize n = left.len_ < right.len_ ? left.len_ : right.len_;
    usize first_difference = 0;
    while (first_difference + 8 <= n &&
           std::memcmp(left.path_ + first_difference, right.path_ + first_difference, 8) == 0)
      first_difference += 8;
    while (first_difference < n && left.path_[first_difference] == right.path_[first_difference]) ++first_difference;
    // Paths that agree for all n bytes but differ in length still need the parse, as the extra
    // bytes may hold no component.
    if (first_difference == n && left.len_ == right.len_) return std::strong_ordering::equal;
    // Goes back to the last shared separator so that the differing component is compared whole.
    // "/usr/lib" and "/usr/bin" first differ at 5, the separator is at 4, and the parse resumes
    // with "lib" and "bin". Without a shared separator both parse from where they stand.
    vesh::Option<usize> sep = sys::unix::memchr::memrchr(SEP, bytes(left.path_, first_difference));
    if (sep.is_some()) {
      usize start = *sep + 1;
      left.path_ += start;
      left.len_ -= start;
      // The root or leading dot lies in the skipped bytes. Left at StartDir, a rooted parser would
      // hand out RootDir again and swallow the first byte of the component.
      left.front_ = State::Body;
      right.path_ += start;
      right.len_ -= start;
      right.front_ = State::Body;
    }
  }
  for (;;) {
    vesh::Option<Component> a = left.next();
    vesh::Option<Component> b = right.next();
    // A path that runs out first is the lesser one: "a" sorts before "a/b". Otherwise the first
    // unequal pair decides.
    if (a.is_none()) return b.is_none() ? std::strong_ordering::equal : std::strong_ordering::less;
    if (b.is_none()) return std::strong_ordering::greater;
    if (auto c = *a <=> *b; c != 0) return c;
  }
}

bool operator==(const Components& a, const Components& b) { return compare_components(a, b) == 0; }
std::strong_ordering operator<=>(const Components& a, const Components& b) { return compare_components(a, b); }

vesh::fmt::Result Components::debug(vesh::fmt::Formatter& f) const {
  struct List {
    Components c;
    vesh::fmt::Result debug(vesh::fmt::Formatter& g) const {
      // Listing the entries consumes the iterator, so a copy is walked and the const member stays
      // whole.
      Components rest = c;
      return g.debug_list().entries(rest).finish();
    }
  };
  return f.debug_tuple("Components").field(List{*this}).finish();
}

vesh::fmt::Result Iter::debug(vesh::fmt::Formatter& f) const {
  struct List {
    Iter it;
    vesh::fmt::Result debug(vesh::fmt::Formatter& g) const {
      Iter rest = it;
      return g.debug_list().entries(rest).finish();
    }
  };
  return f.debug_tuple("Iter").field(List{*this}).finish();
}

vesh::fmt::Result Component::debug(vesh::fmt::Formatter& f) const {
  switch (kind_) {
    case Kind::Prefix:
      // `prefix_` is read for this kind only.
      return f.debug_tuple("Prefix").field(*prefix_).finish();
    case Kind::RootDir:
      return f.write_str("RootDir");
    case Kind::CurDir:
      return f.write_str("CurDir");
    case Kind::ParentDir:
      return f.write_str("ParentDir");
    // Leaves the switch for the return below it, so every path through the function ends in a
    // return; the Disk and Done cases further down do the same.
    case Kind::Normal:
      break;
  }
  return f.debug_tuple("Normal").field(text_).finish();
}

vesh::fmt::Result Prefix::debug(vesh::fmt::Formatter& f) const {
  switch (kind_) {
    case Kind::Verbatim:
      return f.debug_tuple("Verbatim").field(first_).finish();
    case Kind::VerbatimUNC:
      return f.debug_tuple("VerbatimUNC").field(first_).field(second_).finish();
    case Kind::VerbatimDisk:
      return f.debug_tuple("VerbatimDisk").field(drive_).finish();
    case Kind::DeviceNS:
      return f.debug_tuple("DeviceNS").field(first_).finish();
    case Kind::UNC:
      return f.debug_tuple("UNC").field(first_).field(second_).finish();
    case Kind::Disk:
      break;
  }
  return f.debug_tuple("Disk").field(drive_).finish();
}

vesh::fmt::Result PrefixComponent::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("PrefixComponent").field("raw", raw_).field("parsed", parsed_).finish();
}

}  // namespace nusk::path

namespace vesh::fmt {

Result Debug<nusk::path::State>::fmt(nusk::path::State s, Formatter& f) {
  switch (s) {
    case nusk::path::State::Prefix:
      return f.write_str("Prefix");
    case nusk::path::State::StartDir:
      return f.write_str("StartDir");
    case nusk::path::State::Body:
      return f.write_str("Body");
    case nusk::path::State::Done:
      break;
  }
  return f.write_str("Done");
}

}  // namespace vesh::fmt
