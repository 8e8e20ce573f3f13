// What the environment functions take as a name, a value or a search path:
// anything a path is made from (text, a C string, OsStr, OsString, Path,
// std::string, std::string_view), viewed for the call.
#pragma once

#include "nusk/ffi/os_str.hpp"
#include "nusk/path/path.hpp"

namespace nusk::env {

template <class T>
concept AsOsStr = path::AsPath<T>;

namespace detail {
template <AsOsStr T>
constexpr ffi::OsStr os_str(const T& t) {
  return path::as_path(t).as_os_str();
}
}  // namespace detail

}  // namespace nusk::env
