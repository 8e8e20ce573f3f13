// The public environment functions and their panics.

#include "nusk/env/vars.hpp"

#include "nusk/io/error.hpp"
#include "nusk/sys/unix/os/env.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/panicking.hpp"

using namespace vesh::literals;

namespace nusk::env {

VarsOs vars_os() { return VarsOs(sys::unix::os::env()); }

// Panics when either the name or the value is not valid Unicode, so one such variable stops a
// whole walk over the environment. vars_os gives the entries unconverted.
vesh::Option<std::pair<pilv::String, pilv::String>> Vars::next() {
  vesh::Option<std::pair<ffi::OsString, ffi::OsString>> entry = inner_.next();
  if (entry.is_none()) return vesh::None;
  pilv::String name = std::move(entry->first).into_string().unwrap();
  pilv::String value = std::move(entry->second).into_string().unwrap();
  return std::pair<pilv::String, pilv::String>(std::move(name), std::move(value));
}

// The NotUnicode text prints the value in its Debug form, since it cannot be shown as ordinary
// text.
vesh::fmt::Result VarError::display(vesh::fmt::Formatter& f) const {
  if (tag_ == Tag::NotPresent) return f.pad("environment variable not found");
  return vesh::fmt::write(f, "environment variable was not valid unicode: {:?}"_f, value_);
}

vesh::fmt::Result VarError::debug(vesh::fmt::Formatter& f) const {
  if (tag_ == Tag::NotPresent) return f.write_str("NotPresent");
  return f.debug_tuple("NotUnicode").field(value_).finish();
}

namespace detail {

// An unset variable is an ordinary None; only a failure of the lookup itself panics. The panic
// carries `loc`, handed in by the caller, instead of a place in this function.
vesh::Option<ffi::OsString> var_os(ffi::OsStr key, Location loc) {
  io::Result<vesh::Option<ffi::OsString>> value = sys::unix::os::getenv(key);
  if (value.is_err())
    vesh::panicking::panic_fmt(vesh::fmt::format_args("failed to get environment variable `{:?}`: {}"_f, key,
                                                      value.error_unchecked()),
                               loc);
  return std::move(value).unwrap();
}

// Keeps the two failures apart: an unset variable gives NotPresent, while a value that is not
// valid Unicode gives NotUnicode with the original string moved into the error, so nothing is
// lost. A failed lookup still panics inside var_os.
vesh::Result<pilv::String, VarError> var(ffi::OsStr key, Location loc) {
  vesh::Option<ffi::OsString> value = var_os(key, loc);
  if (value.is_none()) return vesh::Err(VarError::NotPresent());
  vesh::Result<pilv::String, ffi::OsString> text = std::move(*value).into_string();
  if (text.is_err()) return vesh::Err(VarError::NotUnicode(std::move(text).unwrap_err()));
  return vesh::Ok(std::move(text).unwrap());
}

// There is no error result: a refused key or value ends in a panic that names both and reports the
// caller's `loc`.
void set_var(ffi::OsStr key, ffi::OsStr value, Location loc) {
  io::Result<void> r = sys::unix::os::setenv(key, value);
  if (r.is_err())
    vesh::panicking::panic_fmt(vesh::fmt::format_args("failed to set environment variable `{:?}` to `{:?}`: {}"_f,
                                                      key, value, r.error_unchecked()),
                               loc);
}

// Like set_var, turns a failure of the system call layer into a panic at `loc`.
void remove_var(ffi::OsStr key, Location loc) {
  io::Result<void> r = sys::unix::os::unsetenv(key);
  if (r.is_err())
    vesh::panicking::panic_fmt(
        vesh::fmt::format_args("failed to remove environment variable `{:?}`: {}"_f, key, r.error_unchecked()), loc);
}

}  // namespace detail

}  // namespace nusk::env
