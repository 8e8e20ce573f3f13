// The choice of one standard stream of a child, and what that choice
// becomes when the child is made: the descriptor the child gets and the
// pipe end the parent keeps.
//
//   using namespace nusk::sys::unix::process::process_common;
//   Stdio out = Stdio::MakePipe();
//   auto [child_side, parent_side] = VORN_TRY(out.to_child_stdio(false));
//   // child_side: Owned(the pipe's write end); parent_side: Some(the read end)
//
// | choice        | the child gets                               | the parent keeps |
// |---------------|----------------------------------------------|------------------|
// | Inherit       | Inherit: its own descriptor stays             | nothing          |
// | Null          | Owned: /dev/null, read-only for stdin,        | nothing          |
// |               | write-only otherwise                          |                  |
// | MakePipe      | Owned: one end of a new pipe (the read end    | the other end    |
// |               | for stdin)                                    |                  |
// | Fd(0, 1 or 2) | Owned: a close-on-exec duplicate              | nothing          |
// | Fd(n)         | Explicit(n): the caller's own descriptor      | nothing          |
//
// A standard descriptor is duplicated first because the child moves its
// streams onto 0, 1 and 2 one after the other: stdout given as Fd(2) and
// stderr as Fd(1) would otherwise see descriptor 2 replaced before it is
// read. An Fd choice is only borrowed, so a command can be spawned again
// with it; Owned descriptors are closed in the parent after the spawn.
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/sys/unix/fd.hpp"
#include "nusk/sys/unix/pipe.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::process::process_common {

using pipe::AnonPipe;
using vesh::i32;

// What the child receives for one stream.
class ChildStdio {
 public:
  enum class Kind : vesh::u8 { Inherit, Explicit, Owned };

  static ChildStdio Inherit() { return ChildStdio(Kind::Inherit, -1, vesh::None); }
  // A descriptor that someone else owns and keeps open.
  static ChildStdio Explicit(i32 fd) { return ChildStdio(Kind::Explicit, fd, vesh::None); }
  // A descriptor opened for the child, closed with this value.
  static ChildStdio Owned(fd::FileDesc fd) {
    i32 raw = fd.raw();
    return ChildStdio(Kind::Owned, raw, std::move(fd));
  }

  Kind kind() const { return kind_; }
  // The descriptor to move onto 0, 1 or 2; None to leave the stream alone.
  vesh::Option<i32> fd() const {
    if (kind_ == Kind::Inherit) return vesh::None;
    return raw_;
  }

  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  ChildStdio(Kind kind, i32 raw, vesh::Option<fd::FileDesc> owned)
      : kind_(kind), raw_(raw), owned_(std::move(owned)) {}

  Kind kind_;
  i32 raw_;
  vesh::Option<fd::FileDesc> owned_;
};

// The child's three streams.
struct ChildPipes {
  ChildStdio stdin;
  ChildStdio stdout;
  ChildStdio stderr;
};

// The parent's ends of the pipes made for the child.
struct StdioPipes {
  vesh::Option<AnonPipe> stdin;
  vesh::Option<AnonPipe> stdout;
  vesh::Option<AnonPipe> stderr;
};

// The platform choice of one stream.
class Stdio {
 public:
  enum class Kind : vesh::u8 { Inherit, Null, MakePipe, Fd };

  static Stdio Inherit() { return Stdio(Kind::Inherit, vesh::None); }
  static Stdio Null() { return Stdio(Kind::Null, vesh::None); }
  static Stdio MakePipe() { return Stdio(Kind::MakePipe, vesh::None); }
  // Takes ownership of `fd`; it is closed when the choice is dropped or
  // replaced.
  static Stdio Fd(fd::FileDesc fd) { return Stdio(Kind::Fd, std::move(fd)); }

  Kind kind() const { return kind_; }
  // The descriptor of an Fd choice.
  vesh::Option<const fd::FileDesc&> fd() const& { return fd_.as_ref(); }
  vesh::Option<const fd::FileDesc&> fd() && = delete;

  // What the child gets and what the parent keeps; `readable` says the
  // child reads the stream (its stdin). Opening /dev/null, making the pipe
  // or duplicating the descriptor may fail.
  VORN_EXPORT io::Result<std::pair<ChildStdio, vesh::Option<AnonPipe>>> to_child_stdio(bool readable) const;

  // "Inherit", "Null", "MakePipe", "Fd(FileDesc { fd: 3 })".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  Stdio(Kind kind, vesh::Option<fd::FileDesc> fd) : kind_(kind), fd_(std::move(fd)) {}

  Kind kind_;
  vesh::Option<fd::FileDesc> fd_;
};

}  // namespace nusk::sys::unix::process::process_common
