// Environment variables: read one, read all, set and remove.
//
//   namespace env = nusk::env;
//   nusk::String home = VORN_TRY(env::var("HOME"));               // Err(VarError) unless set and UTF-8
//   nusk::Option<nusk::ffi::OsString> raw = env::var_os("HOME");  // any bytes
//   env::set_var("MODE", "fast");
//   env::remove_var("MODE");
//   for (const auto& [name, value] : env::vars()) ...             // nusk::String pairs
//   for (const auto& [name, value] : env::vars_os()) ...          // OsString pairs
//
// Names and values are anything a path is made from (text, OsStr,
// OsString, std::string, ...). Every read copies what it needs while it
// holds the library's environment lock, which setting and removing take
// alone, so threads using these functions never see a value freed under
// them. C code calling setenv or putenv itself is outside that lock, and a
// set_var can free a string that C code got from getenv: change the
// environment before starting threads that read it through the C library.
//
// Misuse panics, reported at the caller: a NUL byte in a name read,
// "failed to get environment variable `{name:?}`: {error}"; a name or value
// that cannot be set (a NUL byte, an empty name, a name holding "="),
// "failed to set environment variable `{name:?}` to `{value:?}`: {error}";
// a name that cannot be removed, "failed to remove environment variable
// `{name:?}`: {error}". `vars` panics on a name or value that is not UTF-8,
// as unwrapping a failed result does; `vars_os` never does. An entry is
// split at the first "=" after its first byte; one without it is skipped.
#pragma once

#include <utility>

#include "nusk/env/detail/os_str_arg.hpp"
#include "nusk/env/var_error.hpp"
#include "nusk/ffi/os_string.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/detail/range_for.hpp"

namespace nusk::env {

using vesh::panic::Location;

class VarsOs : public vesh::str_::detail::RangeFor<VarsOs, std::pair<ffi::OsString, ffi::OsString>> {
 public:
  explicit VarsOs(pilv::Vec<std::pair<ffi::OsString, ffi::OsString>> items) : items_(std::move(items)) {}

  vesh::Option<std::pair<ffi::OsString, ffi::OsString>> next() {
    if (next_ == items_.len()) return vesh::None;
    return std::move(items_.as_mut_ptr()[next_++]);
  }
  vesh::usize len() const { return items_.len() - next_; }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("VarsOs { .. }"); }

 private:
  pilv::Vec<std::pair<ffi::OsString, ffi::OsString>> items_;
  vesh::usize next_ = 0;
};

class Vars : public vesh::str_::detail::RangeFor<Vars, std::pair<pilv::String, pilv::String>> {
 public:
  explicit Vars(VarsOs inner) : inner_(std::move(inner)) {}

  // Panics when the name or value is not UTF-8.
  VORN_EXPORT vesh::Option<std::pair<pilv::String, pilv::String>> next();
  vesh::usize len() const { return inner_.len(); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("Vars { .. }"); }

 private:
  VarsOs inner_;
};

// A snapshot of the whole environment, in its order.
VORN_EXPORT VarsOs vars_os();
inline Vars vars() { return Vars(vars_os()); }

namespace detail {
VORN_EXPORT vesh::Option<ffi::OsString> var_os(ffi::OsStr key, Location loc);
VORN_EXPORT vesh::Result<pilv::String, VarError> var(ffi::OsStr key, Location loc);
VORN_EXPORT void set_var(ffi::OsStr key, ffi::OsStr value, Location loc);
VORN_EXPORT void remove_var(ffi::OsStr key, Location loc);
}  // namespace detail

// The value of `key`, None when it is not set.
template <AsOsStr K>
vesh::Option<ffi::OsString> var_os(const K& key, Location loc = Location::caller()) {
  return detail::var_os(detail::os_str(key), loc);
}

// The value of `key` as text: NotPresent when it is not set, NotUnicode
// (holding the value) when it is not UTF-8.
template <AsOsStr K>
vesh::Result<pilv::String, VarError> var(const K& key, Location loc = Location::caller()) {
  return detail::var(detail::os_str(key), loc);
}

// Sets `key` to `value`, replacing any old value.
template <AsOsStr K, AsOsStr V>
void set_var(const K& key, const V& value, Location loc = Location::caller()) {
  detail::set_var(detail::os_str(key), detail::os_str(value), loc);
}

// Removes `key`; a key that is not set is fine.
template <AsOsStr K>
void remove_var(const K& key, Location loc = Location::caller()) {
  detail::remove_var(detail::os_str(key), loc);
}

}  // namespace nusk::env
