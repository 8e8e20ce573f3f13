// Outcomes of I/O calls as short strings, so tables of cases can state them.
#pragma once

#include <string>

#include "fake_streams.hpp"
#include "nusk/io/error.hpp"

namespace fake {

// "os <n>", or "<Kind>: <message>" for the other forms.
inline std::string describe(const nusk::io::Error &e) {
  if (e.raw_os_error().is_some()) return "os " + std::to_string(*e.raw_os_error());
  vesh::str name = nusk::io::name(e.kind());
  return std::string(name.data(), name.len()) + ": " + message_of(e);
}
// The count, or the error.
inline std::string outcome(const nusk::io::Result<usize> &r) {
  return r.is_ok() ? std::to_string(r.value_unchecked()) : describe(r.error_unchecked());
}
// "ok", or the error.
inline std::string outcome(const nusk::io::Result<void> &r) { return r.is_ok() ? "ok" : describe(r.error_unchecked()); }

}  // namespace fake
