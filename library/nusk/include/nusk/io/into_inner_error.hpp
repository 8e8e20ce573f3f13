// `IntoInnerError<W>`: the failure of `into_inner` on a buffered writer.
// The final flush failed, so the buffered writer comes back whole, with its
// unwritten bytes, together with the error of that flush.
//
//   auto r = std::move(buffered).into_inner();
//   if (r.is_err()) {
//     IntoInnerError<BufWriter<File>> e = std::move(r).error_unchecked();
//     print("{}"_f, e);                         // the flush error's text
//     BufWriter<File> again = std::move(e).into_inner();   // try later
//   }
//
// It displays as the flush error does; its Debug form is a debug tuple
// "IntoInnerError" of the writer (when that has a Debug form) and the error.
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/str.hpp"

namespace nusk::io {

template <class W>
class IntoInnerError {
 public:
  IntoInnerError(W writer, Error error) : writer_(std::move(writer)), error_(std::move(error)) {}

  // The error of the flush (of a temporary: `std::move(e).into_error()`).
  const Error &error() const & { return error_; }
  const Error &error() const && = delete;
  // The writer, with everything it held unwritten.
  W into_inner() && { return std::move(writer_); }
  Error into_error() && { return std::move(error_); }
  std::pair<Error, W> into_parts() && { return {std::move(error_), std::move(writer_)}; }

  // The same error around another writer, as when a wrapper of the
  // buffered writer reports the failure of its own into_inner.
  template <class F>
  auto map_writer(F &&f) && -> IntoInnerError<decltype(f(std::declval<W>()))> {
    return {std::forward<F>(f)(std::move(writer_)), std::move(error_)};
  }

  // The error interface, so it can be boxed into an error object.
  vesh::str description() const & { return error_.description(); }
  vesh::str description() const && = delete;
  Option<nusk::error::ErrorRef> source() const { return nusk::error::ErrorRef(error_); }
  Option<nusk::error::ErrorRef> cause() const { return source(); }

  vesh::fmt::Result display(vesh::fmt::Formatter &f) const { return error_.display(f); }
  vesh::fmt::Result debug(vesh::fmt::Formatter &f) const {
    auto t = f.debug_tuple("IntoInnerError");
    if constexpr (vesh::fmt::Implements<vesh::fmt::Debug, W>) t.field(writer_);
    return t.field(error_).finish();
  }

 private:
  W writer_;
  Error error_;
};

}  // namespace nusk::io
