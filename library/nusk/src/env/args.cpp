// The arguments as iterators over a snapshot.

#include "nusk/env/args.hpp"

#include "nusk/sys/unix/args.hpp"

namespace nusk::env {

ArgsOs args_os() { return ArgsOs(sys::unix::args::args()); }

// Panics on an argument that is not valid Unicode, because unwrap meets the failed conversion.
// args_os gives the arguments without that conversion.
vesh::Option<pilv::String> Args::next() {
  vesh::Option<ffi::OsString> arg = inner_.next();
  if (arg.is_none()) return vesh::None;
  return std::move(*arg).into_string().unwrap();
}

// Takes from the back of the same inner_ iterator, with the same panic.
vesh::Option<pilv::String> Args::next_back() {
  vesh::Option<ffi::OsString> arg = inner_.next_back();
  if (arg.is_none()) return vesh::None;
  return std::move(*arg).into_string().unwrap();
}

}  // namespace nusk::env
