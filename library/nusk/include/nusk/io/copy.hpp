// `copy`: everything a reader gives, written to a writer.
//
//   vesh::u64 n = VORN_TRY(nusk::io::copy(input, output));
//
// One 8192-byte buffer on the stack carries the data, so copying never
// allocates. The count is of bytes written; it ends at the reader's end of
// input. An error of either side ends the copy and is returned (what was
// written so far stays written); interruptions of `read` are retried.
#pragma once

#include "nusk/io/error.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/write.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::io {

VORN_EXPORT Result<vesh::u64> copy(ReadRef reader, WriteRef writer);

}  // namespace nusk::io
