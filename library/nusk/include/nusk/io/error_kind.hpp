// `ErrorKind`: the category of an I/O error.
//
//   nusk::io::ErrorKind k = err.kind();
//   if (k == nusk::io::ErrorKind::NotFound) ...
//   nusk::io::as_str(k);      // "entity not found": the text a bare category displays
//   format("{:?}"_f, k);      // "NotFound": the identifier
//
// The numeric value of each category is its position in the list, so the
// values can be stored and compared across versions of the library. Linux
// error numbers map onto categories through
// nusk::sys::unix::decode_error_kind; `InvalidData`, `WriteZero` and
// `UnexpectedEof` come only from the library's own checks.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace nusk::io {

enum class ErrorKind : vesh::u8 {
  NotFound,
  PermissionDenied,
  ConnectionRefused,
  ConnectionReset,
  ConnectionAborted,
  NotConnected,
  AddrInUse,
  AddrNotAvailable,
  BrokenPipe,
  AlreadyExists,
  WouldBlock,
  InvalidInput,
  InvalidData,
  TimedOut,
  WriteZero,
  Interrupted,
  Other,
  UnexpectedEof,
};

// The number of categories.
inline constexpr vesh::usize ERROR_KIND_COUNT = 18;

namespace detail {

inline constexpr vesh::str ERROR_KIND_TEXTS[ERROR_KIND_COUNT] = {
    "entity not found",      "permission denied",     "connection refused",
    "connection reset",      "connection aborted",    "not connected",
    "address in use",        "address not available", "broken pipe",
    "entity already exists", "operation would block", "invalid input parameter",
    "invalid data",          "timed out",             "write zero",
    "operation interrupted", "other os error",        "unexpected end of file",
};

inline constexpr vesh::str ERROR_KIND_NAMES[ERROR_KIND_COUNT] = {
    "NotFound",     "PermissionDenied", "ConnectionRefused", "ConnectionReset", "ConnectionAborted",
    "NotConnected", "AddrInUse",        "AddrNotAvailable",  "BrokenPipe",      "AlreadyExists",
    "WouldBlock",   "InvalidInput",     "InvalidData",       "TimedOut",        "WriteZero",
    "Interrupted",  "Other",            "UnexpectedEof",
};

}  // namespace detail

// The description text of a category: what an error of the bare-category
// form displays.
constexpr vesh::str as_str(ErrorKind kind) { return detail::ERROR_KIND_TEXTS[static_cast<vesh::u8>(kind)]; }

// The identifier of a category, as its Debug form writes it.
constexpr vesh::str name(ErrorKind kind) { return detail::ERROR_KIND_NAMES[static_cast<vesh::u8>(kind)]; }

}  // namespace nusk::io

template <>
struct vesh::fmt::Debug<nusk::io::ErrorKind> {
  // Plain text, as a field-less enumeration prints: no padding.
  static Result fmt(nusk::io::ErrorKind kind, Formatter& f) { return f.write_str(nusk::io::name(kind)); }
};
