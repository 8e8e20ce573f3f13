#include "inflate.hpp"

#include <zlib.h>

namespace nusk::backtrace_vn::symbolize::inflate {

bool zlib(vesh::Slice<const vesh::u8> input, vesh::Slice<vesh::u8> output) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(input.as_ptr());
  stream.next_out = output.as_ptr();
  // zlib counts in 32 bits: feed and drain in pieces.
  vesh::usize in_left = input.len();
  vesh::usize out_left = output.len();
  int status = Z_OK;
  for (;;) {
    const uInt in_chunk = in_left > 0x40000000u ? 0x40000000u : static_cast<uInt>(in_left);
    const uInt out_chunk = out_left > 0x40000000u ? 0x40000000u : static_cast<uInt>(out_left);
    stream.avail_in = in_chunk;
    stream.avail_out = out_chunk;
    status = ::inflate(&stream, Z_NO_FLUSH);
    in_left -= in_chunk - stream.avail_in;
    out_left -= out_chunk - stream.avail_out;
    if (status != Z_OK) break;
    // No progress possible: input or output is used up without an end.
    if (stream.avail_in == in_chunk && stream.avail_out == out_chunk) break;
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END && in_left == 0 && out_left == 0;
}

}  // namespace nusk::backtrace_vn::symbolize::inflate
