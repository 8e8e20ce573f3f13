// Inflation of the zlib streams of compressed debug sections.
//
//   if (inflate::zlib(compressed, out)) ...   // `out` filled exactly
#pragma once

#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::backtrace_vn::symbolize::inflate {

// Inflates the zlib stream `input` (with its zlib header) into `output`.
// True only when the stream ends, all of `input` was read and `output` was
// filled exactly: anything else is a corrupt section.
bool zlib(vesh::Slice<const vesh::u8> input, vesh::Slice<vesh::u8> output);

}  // namespace nusk::backtrace_vn::symbolize::inflate
