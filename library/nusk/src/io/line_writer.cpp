// The line rules of LineWriter, over the pieces of its BufWriter.

#include <string.h>

#include "nusk/io/detail/checked_count.hpp"
#include "nusk/io/line_writer_shim.hpp"
#include "vesh/slice/memchr.hpp"

namespace nusk::io::detail {

namespace {

// Where the lines of `bytes` end: one past the last newline, or 0.
usize lines_end(vesh::Slice<const u8> bytes) {
  vesh::Option<usize> nl = vesh::slice::memchr::memrchr('\n', bytes);
  return nl.is_some() ? *nl + 1 : 0;
}

// A buffer ending in a newline holds a complete line that an earlier write
// failed to push out; it goes before anything is buffered behind it.
Result<void> flush_if_completed_line(BufWriterCore &core, WriteRef inner) {
  if (!core.buf.is_empty() && core.buf.as_slice()[core.buf.len() - 1] == '\n') return core.flush_buf(inner);
  return vesh::Ok();
}

}  // namespace

Result<usize> line_write(BufWriterCore &core, WriteRef inner, vesh::Slice<const u8> bytes) {
  usize cut = lines_end(bytes);
  if (cut == 0) {
    VORN_TRY(flush_if_completed_line(core, inner));
    if (core.fits(bytes.len())) {
      core.append(bytes);
      return vesh::Ok(bytes.len());
    }
    return core.write_cold(inner, bytes);
  }

  // The buffer is emptied first, so an error here leaves no complete line
  // behind in it and none of the new input taken.
  VORN_TRY(core.flush_buf(inner));
  usize flushed = VORN_TRY(checked_write(inner.write(bytes.range_to(cut)), cut));
  if (flushed == 0) return vesh::Ok(usize{0});

  // Buffer only what keeps the count truthful: the rest of the input once
  // the lines are all out, else the unwritten part of the lines when it
  // fits, else as many whole lines of it as one buffer holds.
  vesh::Slice<const u8> tail;
  if (flushed >= cut) {
    tail = bytes.range_from(flushed);
  } else if (cut - flushed <= core.capacity) {
    tail = bytes.range(flushed, cut);
  } else {
    vesh::Slice<const u8> scan = bytes.range(flushed, flushed + core.capacity);
    usize end = lines_end(scan);
    tail = end != 0 ? scan.range_to(end) : scan;
  }
  usize buffered = core.write_to_buf(tail);
  return vesh::Ok(flushed + buffered);
}

Result<usize> line_write_vectored(BufWriterCore &core, WriteRef inner, vesh::Slice<const IoSlice> bufs) {
  // Without vectored writes underneath, one slice at a time is all a single
  // write call can honestly promise.
  if (!inner.is_write_vectored()) {
    for (const IoSlice &b : bufs)
      if (!b.is_empty()) return line_write(core, inner, b.as_slice());
    return vesh::Ok(usize{0});
  }

  usize last = bufs.len();
  for (usize i = bufs.len(); i-- > 0;) {
    if (lines_end(bufs[i].as_slice()) != 0) {
      last = i;
      break;
    }
  }
  if (last == bufs.len()) {
    VORN_TRY(flush_if_completed_line(core, inner));
    return core.write_vectored(inner, bufs);
  }

  VORN_TRY(core.flush_buf(inner));
  vesh::Slice<const IoSlice> lines = bufs.range_to(last + 1);
  usize lines_len = 0;
  for (const IoSlice &b : lines) lines_len += b.len();
  usize flushed = VORN_TRY(checked_write(inner.write_vectored(lines), lines_len));
  if (flushed == 0) return vesh::Ok(usize{0});
  if (flushed < lines_len) return vesh::Ok(flushed);

  usize buffered = 0;
  for (const IoSlice &b : bufs.range_from(last + 1)) {
    if (b.is_empty()) continue;
    usize n = core.write_to_buf(b.as_slice());
    if (n == 0) break;
    buffered += n;
  }
  return vesh::Ok(flushed + buffered);
}

Result<void> line_write_all(BufWriterCore &core, WriteRef inner, vesh::Slice<const u8> bytes) {
  usize cut = lines_end(bytes);
  if (cut == 0) {
    VORN_TRY(flush_if_completed_line(core, inner));
    if (core.fits(bytes.len())) {
      core.append(bytes);
      return vesh::Ok();
    }
    return core.write_all_cold(inner, bytes);
  }

  vesh::Slice<const u8> lines = bytes.range_to(cut);
  if (core.buf.is_empty()) {
    VORN_TRY(inner.write_all(lines));
  } else {
    // Merging the lines into what is buffered saves one system call.
    if (core.fits(lines.len()))
      core.append(lines);
    else
      VORN_TRY(core.write_all_cold(inner, lines));
    VORN_TRY(core.flush_buf(inner));
  }
  vesh::Slice<const u8> tail = bytes.range_from(cut);
  if (core.fits(tail.len())) {
    core.append(tail);
    return vesh::Ok();
  }
  return core.write_all_cold(inner, tail);
}

}  // namespace nusk::io::detail
