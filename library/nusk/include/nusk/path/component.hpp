// `Component`: one piece of a path as `Components` (nusk/path/components.hpp)
// yields it, and the prefix types that complete the component model.
//
//   for (nusk::path::Component c : nusk::path::Path("/usr/../lib").components()) {
//     c.kind();        // RootDir, Normal, ParentDir, Normal
//     c.as_os_str();   // "/", "usr", "..", "lib"
//   }
//   format("{:?}"_f, c);   // RootDir, CurDir, ParentDir or Normal("usr")
//
// Components compare by kind in the order Prefix, RootDir, CurDir,
// ParentDir, Normal, and Normal ones by their bytes; that order is also the
// order of paths.
//
// `Prefix` and `PrefixComponent` describe the drive and share prefixes of
// other systems. No path has one on Linux, so no parser here produces them;
// a Component of kind Prefix can only be made from a PrefixComponent the
// caller owns, which it refers to.
#pragma once

#include <compare>

#include "nusk/ffi/os_str.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"

namespace nusk::path {

using vesh::u8;
using vesh::usize;

// The one separator byte of this platform.
inline constexpr char MAIN_SEPARATOR = '/';
constexpr bool is_separator(char32_t c) { return c == U'/'; }

class Prefix {
 public:
  enum class Kind : u8 { Verbatim, VerbatimUNC, VerbatimDisk, DeviceNS, UNC, Disk };

  static Prefix Verbatim(ffi::OsStr a) { return Prefix(Kind::Verbatim, a, {}, 0); }
  static Prefix VerbatimUNC(ffi::OsStr server, ffi::OsStr share) { return Prefix(Kind::VerbatimUNC, server, share, 0); }
  static Prefix VerbatimDisk(u8 drive) { return Prefix(Kind::VerbatimDisk, {}, {}, drive); }
  static Prefix DeviceNS(ffi::OsStr a) { return Prefix(Kind::DeviceNS, a, {}, 0); }
  static Prefix UNC(ffi::OsStr server, ffi::OsStr share) { return Prefix(Kind::UNC, server, share, 0); }
  static Prefix Disk(u8 drive) { return Prefix(Kind::Disk, {}, {}, drive); }

  Kind kind() const { return kind_; }
  bool is_verbatim() const {
    return kind_ == Kind::Verbatim || kind_ == Kind::VerbatimUNC || kind_ == Kind::VerbatimDisk;
  }

  // The variant's name as a tuple of its fields: "Disk(67)", "UNC(\"s\", \"x\")".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  friend bool operator==(const Prefix& a, const Prefix& b) {
    return a.kind_ == b.kind_ && a.first_ == b.first_ && a.second_ == b.second_ && a.drive_ == b.drive_;
  }
  friend std::strong_ordering operator<=>(const Prefix& a, const Prefix& b) {
    if (auto c = a.kind_ <=> b.kind_; c != 0) return c;
    if (auto c = a.drive_ <=> b.drive_; c != 0) return c;
    if (auto c = a.first_ <=> b.first_; c != 0) return c;
    return a.second_ <=> b.second_;
  }

 private:
  Prefix(Kind kind, ffi::OsStr first, ffi::OsStr second, u8 drive)
      : kind_(kind), drive_(drive), first_(first), second_(second) {}
  Kind kind_;
  u8 drive_;
  ffi::OsStr first_;
  ffi::OsStr second_;
};

class PrefixComponent {
 public:
  PrefixComponent(ffi::OsStr raw, Prefix parsed) : raw_(raw), parsed_(parsed) {}

  Prefix kind() const { return parsed_; }
  ffi::OsStr as_os_str() const { return raw_; }

  // "PrefixComponent { raw: \"C:\", parsed: Disk(67) }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  // By the parsed prefix alone.
  friend bool operator==(const PrefixComponent& a, const PrefixComponent& b) { return a.parsed_ == b.parsed_; }
  friend std::strong_ordering operator<=>(const PrefixComponent& a, const PrefixComponent& b) {
    return a.parsed_ <=> b.parsed_;
  }

 private:
  ffi::OsStr raw_;
  Prefix parsed_;
};

class Component {
 public:
  // In the order of comparison.
  enum class Kind : u8 { Prefix, RootDir, CurDir, ParentDir, Normal };

  static Component RootDir() { return Component(Kind::RootDir, "/"); }
  static Component CurDir() { return Component(Kind::CurDir, "."); }
  static Component ParentDir() { return Component(Kind::ParentDir, ".."); }
  static Component Normal(ffi::OsStr name) { return Component(Kind::Normal, name); }
  // Refers to `prefix`, which must outlive the component.
  static Component Prefix(const PrefixComponent& prefix) {
    Component c(Kind::Prefix, prefix.as_os_str());
    c.prefix_ = &prefix;
    return c;
  }

  Kind kind() const { return kind_; }
  bool is_normal() const { return kind_ == Kind::Normal; }
  // "/", ".", "..", the name of a Normal component, the bytes of a prefix.
  ffi::OsStr as_os_str() const { return text_; }
  // The prefix of a Prefix component.
  const PrefixComponent* prefix() const { return prefix_; }

  // "RootDir", "CurDir", "ParentDir", "Normal(\"name\")", "Prefix(PrefixComponent { .. })".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  friend bool operator==(const Component& a, const Component& b) {
    if (a.kind_ != b.kind_) return false;
    if (a.kind_ == Kind::Prefix) return *a.prefix_ == *b.prefix_;
    return a.kind_ != Kind::Normal || a.text_ == b.text_;
  }
  friend std::strong_ordering operator<=>(const Component& a, const Component& b) {
    if (a.kind_ != b.kind_) return a.kind_ <=> b.kind_;
    if (a.kind_ == Kind::Prefix) return *a.prefix_ <=> *b.prefix_;
    if (a.kind_ == Kind::Normal) return a.text_ <=> b.text_;
    return std::strong_ordering::equal;
  }

 private:
  Component(Kind kind, ffi::OsStr text) : kind_(kind), text_(text), prefix_(nullptr) {}
  Kind kind_;
  ffi::OsStr text_;
  const PrefixComponent* prefix_;
};

}  // namespace nusk::path
