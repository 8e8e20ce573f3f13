// Everything of I/O in one include: errors, the byte-stream interfaces and
// their erased references, buffering, the standard streams and printing,
// and the small readers and writers (Cursor, Empty, Repeat, Sink, copy).
//
//   #include "nusk/io.hpp"
//   auto in = nusk::io::stdin().lock();        // a buffered reader
//   nusk::String line;
//   while (VORN_TRY(in.read_line(line)) != 0) { ...; line.clear(); }
//   VORN_TRY(nusk::io::stdout().write_all("done\n"));
//
// docs/io.md describes the module.
#pragma once

#include "nusk/io/box_write.hpp"
#include "nusk/io/buf_read.hpp"
#include "nusk/io/buf_reader.hpp"
#include "nusk/io/buf_writer.hpp"
#include "nusk/io/bytes.hpp"
#include "nusk/io/chain.hpp"
#include "nusk/io/copy.hpp"
#include "nusk/io/cursor.hpp"
#include "nusk/io/empty.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/error_kind.hpp"
#include "nusk/io/into_inner_error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/line_writer.hpp"
#include "nusk/io/lines.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/repeat.hpp"
#include "nusk/io/seek.hpp"
#include "nusk/io/seek_from.hpp"
#include "nusk/io/sink.hpp"
#include "nusk/io/split.hpp"
#include "nusk/io/stdio.hpp"
#include "nusk/io/take.hpp"
#include "nusk/io/write.hpp"
#include "nusk/string.hpp"
