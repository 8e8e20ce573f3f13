// `Components`: the one parser of paths, a double-ended iterator over the
// `Component`s of a path; `Iter`, the same over the components' texts.
//
//   nusk::path::Components c = nusk::path::Path("/a//b/./c/").components();
//   c.next();        // RootDir
//   c.next_back();   // Normal("c")
//   c.as_path();     // "a//b": what is left, without separators or "." at its ends
//   for (nusk::path::Component x : c) ...   // Normal("a"), Normal("b")
//   for (nusk::ffi::OsStr s : path.iter().rev()) ...   // "c", "b", "a", "/"
//
// Repeated separators, interior and trailing "." and a trailing separator
// leave no component. A "." counts only at the very start of a relative
// path ("./a" and "." begin with CurDir; "a/." and ".a" do not). Taking
// items from both ends never yields one twice. Every query, edit and
// comparison of paths is defined through this parser.
#pragma once

#include <compare>

#include "nusk/ffi/os_str.hpp"
#include "nusk/path/component.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/detail/range_for.hpp"

namespace nusk::path {

class Path;

// Where one end of the parser stands; the ends compare by these numbers.
enum class State : u8 { Prefix = 0, StartDir = 1, Body = 2, Done = 3 };

class Components : public vesh::str_::detail::RangeFor<Components, Component> {
 public:
  explicit Components(Path path);

  vesh::Option<Component> next() {
    // Past the root and a leading ".", with the back end still in the body,
    // each call is a scan to the next separator; that is where nearly every
    // call of a walk lands, so it is inline.
    if (VORN_LIKELY(front_ == State::Body && back_ == State::Body)) {
      while (len_ > 0) {
        const u8* piece = path_;
        usize n = 0;
        while (n < len_ && piece[n] != '/') ++n;
        usize size = n < len_ ? n + 1 : n;
        path_ += size;
        len_ -= size;
        if (vesh::Option<Component> c = parse_single_component(piece, n)) return c;
      }
      front_ = State::Done;
      return vesh::None;
    }
    return next_from_the_start();
  }
  VORN_EXPORT vesh::Option<Component> next_back();
  // The stretch not yet taken from either end, trimmed of empty pieces and "."
  // at the ends that are inside the body.
  VORN_EXPORT Path as_path() const;
  vesh::str_::detail::Rev<Components> rev() const { return vesh::str_::detail::Rev<Components>(*this); }

  // "Components([RootDir, Normal(\"a\")])": the components still to come.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  // By the components still to come.
  VORN_EXPORT friend bool operator==(const Components& a, const Components& b);
  VORN_EXPORT friend std::strong_ordering operator<=>(const Components& a, const Components& b);

 private:
  friend VORN_EXPORT std::strong_ordering compare_components(Components left, Components right);

  // The whole forward step, for every state of the ends.
  VORN_EXPORT vesh::Option<Component> next_from_the_start();
  // One piece between separators: "." and the empty piece of repeated
  // separators are no component.
  static vesh::Option<Component> parse_single_component(const u8* p, usize n) {
    if (n == 0) return vesh::None;
    if (p[0] == '.') {
      if (n == 1) return vesh::None;
      if (n == 2 && p[1] == '.') return Component::ParentDir();
    }
    return Component::Normal(ffi::OsStr::from_bytes(vesh::Slice<const u8>(p, n)));
  }
  bool include_cur_dir() const;
  usize len_before_body() const;
  bool finished() const { return front_ == State::Done || back_ == State::Done || front_ > back_; }
  vesh::Option<Component> parse_next_component(usize& size) const;
  vesh::Option<Component> parse_next_component_back(usize& size) const;
  void trim_left();
  void trim_right();

  // The bytes not yet consumed from either end.
  const u8* path_;
  usize len_;
  // The path is non-empty and starts with "/".
  bool has_physical_root_;
  State front_;
  State back_;
};

// The component sequences of two parsers compared, with a shortcut over the
// bytes they share.
VORN_EXPORT std::strong_ordering compare_components(Components left, Components right);

class Iter : public vesh::str_::detail::RangeFor<Iter, ffi::OsStr> {
 public:
  explicit Iter(Components inner) : inner_(inner) {}

  vesh::Option<ffi::OsStr> next() {
    vesh::Option<Component> c = inner_.next();
    if (c.is_none()) return vesh::None;
    return c->as_os_str();
  }
  vesh::Option<ffi::OsStr> next_back() {
    vesh::Option<Component> c = inner_.next_back();
    if (c.is_none()) return vesh::None;
    return c->as_os_str();
  }
  Path as_path() const;
  vesh::str_::detail::Rev<Iter> rev() const { return vesh::str_::detail::Rev<Iter>(*this); }

  // "Iter([\"/\", \"a\"])".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  friend bool operator==(const Iter& a, const Iter& b) { return a.inner_ == b.inner_; }

 private:
  Components inner_;
};

}  // namespace nusk::path

namespace vesh::fmt {
template <>
struct Debug<nusk::path::State> {
  // The state's name: "Prefix", "StartDir", "Body", "Done".
  VORN_EXPORT static Result fmt(nusk::path::State s, Formatter& f);
};
}  // namespace vesh::fmt

#include "nusk/path/path.hpp"
