// `copy`: everything a reader gives, written to a writer.
//
//   nusk::u64 n = VORN_TRY(nusk::io::copy(input, output));
//   VORN_TRY(nusk::io::copy(nusk::io::stdin(), nusk::io::stdout()));   // temporaries too
//
// Either side is anything a ReadRef or WriteRef is made from: a stream, a
// shared one whose operations are const (a `const Stdout`), a box of one,
// a byte vector as the writer. One 8192-byte buffer on the stack carries
// the data, so copying never allocates. The count is of bytes written; it
// ends at the reader's end of input. An error of either side ends the copy
// and is returned (what was written so far stays written); interruptions of
// `read` are retried.
#pragma once

#include <concepts>
#include <type_traits>

#include "nusk/io/error.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/write.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::io {

namespace detail {
VORN_EXPORT Result<vesh::u64> copy(ReadRef reader, WriteRef writer);
}  // namespace detail

// The streams are borrowed for the call only, so temporaries are fine.
template <class R, class W>
  requires(Readable<std::remove_reference_t<R>> || std::constructible_from<ReadRef, R &>) &&
          (Writable<std::remove_reference_t<W>> || std::constructible_from<WriteRef, W &>)
Result<vesh::u64> copy(R &&reader, W &&writer) {
  return detail::copy(ReadRef(reader), WriteRef(writer));
}

}  // namespace nusk::io
