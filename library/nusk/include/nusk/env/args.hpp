// The program's arguments: `args()` as text, `args_os()` as platform
// strings, the program's own name first.
//
//   for (const nusk::String& a : nusk::env::args()) ...       // argv[0], argv[1], ...
//   nusk::env::Args it = nusk::env::args();
//   it.len();                                                 // how many are left
//   it.next();  it.next_back();                               // from either end
//   nusk::env::ArgsOs raw = nusk::env::args_os();             // any bytes, never a panic
//   // Debug "Args { inner: [\"prog\", \"-v\"] }"
//
// The arguments are captured when the library is loaded, so they are there
// in any program linked to it, whether or not its main runs under
// nusk::rt::start, and in code run before main. Each call takes a snapshot
// (a copy); after shut-down (nusk::rt::start returned, nusk::process::exit)
// there are none. `Args` panics when it reaches an argument that is not
// UTF-8, with "called `Result::unwrap()` on an `Err` value: " and the
// argument's Debug form; `ArgsOs` hands every byte over as it is.
#pragma once

#include <utility>

#include "nusk/ffi/os_string.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/compound_impls.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str_/detail/range_for.hpp"

namespace nusk::env {

class ArgsOs : public vesh::str_::detail::RangeFor<ArgsOs, ffi::OsString> {
 public:
  explicit ArgsOs(pilv::Vec<ffi::OsString> items) : items_(std::move(items)), back_(items_.len()) {}

  vesh::Option<ffi::OsString> next() {
    if (front_ == back_) return vesh::None;
    return std::move(items_.as_mut_ptr()[front_++]);
  }
  vesh::Option<ffi::OsString> next_back() {
    if (front_ == back_) return vesh::None;
    return std::move(items_.as_mut_ptr()[--back_]);
  }
  // The number of arguments not yet taken.
  vesh::usize len() const { return back_ - front_; }
  bool is_empty() const { return front_ == back_; }
  vesh::str_::detail::Rev<ArgsOs> rev() && { return vesh::str_::detail::Rev<ArgsOs>(std::move(*this)); }

  // The arguments not yet taken, in order.
  vesh::Slice<const ffi::OsString> remaining() const& {
    return vesh::Slice<const ffi::OsString>(items_.as_ptr() + front_, len());
  }
  vesh::Slice<const ffi::OsString> remaining() && = delete;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("ArgsOs").field("inner", remaining()).finish();
  }

 private:
  pilv::Vec<ffi::OsString> items_;
  vesh::usize front_ = 0;
  vesh::usize back_;
};

class Args : public vesh::str_::detail::RangeFor<Args, pilv::String> {
 public:
  explicit Args(ArgsOs inner) : inner_(std::move(inner)) {}

  // Panic when the argument is not UTF-8.
  VORN_EXPORT vesh::Option<pilv::String> next();
  VORN_EXPORT vesh::Option<pilv::String> next_back();
  vesh::usize len() const { return inner_.len(); }
  bool is_empty() const { return inner_.is_empty(); }
  vesh::str_::detail::Rev<Args> rev() && { return vesh::str_::detail::Rev<Args>(std::move(*this)); }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("Args").field("inner", inner_.remaining()).finish();
  }

 private:
  ArgsOs inner_;
};

VORN_EXPORT ArgsOs args_os();
inline Args args() { return Args(args_os()); }

}  // namespace nusk::env
