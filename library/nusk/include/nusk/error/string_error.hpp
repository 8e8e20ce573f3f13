// `StringError`: the error object that carries a plain message.
//
//   nusk::error::StringError e(nusk::String("disk full"));
//   format("{}"_f, e);     // "disk full", padded like any text
//   format("{:?}"_f, e);   // "\"disk full\"": quoted and escaped
//   e.description();       // "disk full"
//
// Text handed to nusk::error::BoxError or to nusk::io::Error's message
// constructor becomes one of these; a caller rarely names it except to
// downcast a boxed error back to its message.
#pragma once

#include <utility>

#include "pilv/string.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/str.hpp"

namespace nusk::error {

class StringError {
 public:
  explicit StringError(pilv::String message) : message_(std::move(message)) {}
  // A copy of `message` in a string of exactly its length.
  explicit StringError(vesh::str message) : message_(message) {}

  // Views of the message; not of a temporary error, whose message goes
  // with it.
  const pilv::String& message() const& { return message_; }
  vesh::str description() const& { return message_.as_str(); }
  const pilv::String& message() const&& = delete;
  vesh::str description() const&& = delete;
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad(message_.as_str()); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return vesh::fmt::debug_str(message_.as_str(), f); }

 private:
  pilv::String message_;
};

}  // namespace nusk::error
