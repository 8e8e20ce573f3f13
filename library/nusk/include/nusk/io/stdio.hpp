// The standard streams of the process and printing.
//
//   using namespace nusk::literals;
//   nusk::io::println("x = {}, name = {}"_f, x, name);   // standard output, one line
//   nusk::io::eprintln("warning: {}"_f, what);           // standard error, unbuffered
//
//   nusk::String line;
//   VORN_TRY(nusk::io::stdin().read_line(line));         // 0 at the end of input
//
//   auto out = nusk::io::stdout().lock();                 // one lock for many writes
//   VORN_TRY(out.write_all(bytes));
//
// Standard input reads ahead 8192 bytes at a time. Standard output is a line
// writer with 1024 bytes: every complete line reaches descriptor 1 when it
// is printed, and the text behind the last newline when a later newline
// comes, on `flush`, or at normal exit. Standard error writes each operation
// through at once. The three are shared by all threads and created on first
// use; each call on a handle takes the stream's lock for its duration, so
// the text of one print is never interleaved with another thread's. The
// output locks are reentrant: a thread holding a `StdoutLock`, or a value's
// Display printing while it is itself being printed, may print again, and
// the text lands where the inner print happens.
//
// A closed standard descriptor reads as empty input or swallows output, so
// printing never fails for that. Any other failure of `print`, `println`,
// `eprint` or `eprintln` panics with "failed printing to stdout: {error}"
// (or stderr); the handles' own write operations return their errors.
//
// A thread may capture what it prints with `set_print` (and its standard
// error, the panic messages, with `set_panic`): the sink receives this
// thread's prints; other threads keep printing to the real streams.
#pragma once

#include <new>
#include <utility>

#include "nusk/io/box_write.hpp"
#include "nusk/io/buf_read.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/initializer.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/write.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"

namespace nusk::io::stdio {

namespace detail {
// The process-wide instances; their layout is private to the library.
struct StdinInstance;
struct StdoutInstance;
struct StderrInstance;
}  // namespace detail

class StdinLock;
class StdoutLock;
class StderrLock;

// A handle to standard input; copies refer to the same stream.
class Stdin : public Read<Stdin> {
 public:
  // Locks standard input until the lock is dropped. The lock is not
  // reentrant: a thread must not lock standard input twice.
  VORN_EXPORT StdinLock lock() const;
  // Appends one line, with its newline, to `buf`; 0 at the end of input.
  VORN_EXPORT Result<usize> read_line(pilv::String& buf) const;

  VORN_EXPORT Result<usize> read(vesh::Slice<u8> buf) const;
  VORN_EXPORT Result<usize> read_vectored(vesh::Slice<IoSliceMut> bufs) const;
  Initializer initializer() const { return Initializer::nop(); }
  VORN_EXPORT Result<usize> read_to_end(pilv::Vec<u8>& buf) const;
  VORN_EXPORT Result<usize> read_to_string(pilv::String& buf) const;
  VORN_EXPORT Result<void> read_exact(vesh::Slice<u8> buf) const;

  int as_raw_fd() const { return 0; }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.pad("Stdin { .. }"); }

 private:
  friend VORN_EXPORT Stdin stdin();
  explicit Stdin(detail::StdinInstance* inner) : inner_(inner) {}
  detail::StdinInstance* inner_;
};

// Standard input, locked: a reader and a buffered reader.
class StdinLock : public BufRead<StdinLock> {
 public:
  VORN_EXPORT StdinLock(StdinLock&& other) noexcept;
  StdinLock& operator=(StdinLock&&) = delete;
  VORN_EXPORT ~StdinLock();

  VORN_EXPORT Result<usize> read(vesh::Slice<u8> buf);
  VORN_EXPORT Result<usize> read_vectored(vesh::Slice<IoSliceMut> bufs);
  Initializer initializer() const { return Initializer::nop(); }
  VORN_EXPORT Result<usize> read_to_end(pilv::Vec<u8>& buf);
  VORN_EXPORT Result<usize> read_to_string(pilv::String& buf);
  VORN_EXPORT Result<void> read_exact(vesh::Slice<u8> buf);
  VORN_EXPORT Result<vesh::Slice<const u8>> fill_buf();
  VORN_EXPORT void consume(usize n);
  VORN_EXPORT Result<usize> read_until(u8 delim, pilv::Vec<u8>& buf);
  VORN_EXPORT Result<usize> read_line(pilv::String& buf);

  int as_raw_fd() const { return 0; }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.pad("StdinLock { .. }"); }

 private:
  friend class Stdin;
  StdinLock() = default;
  template <class G>
  G& guard() {
    return *std::launder(reinterpret_cast<G*>(guard_));
  }
  template <class G>
  void put(G&& g) {
    static_assert(sizeof(G) <= sizeof(guard_) && alignof(G) <= alignof(void*));
    new (guard_) G(std::move(g));
  }
  // The guard of standard input's mutex; its type is the library's own.
  alignas(void*) unsigned char guard_[3 * sizeof(void*)];
};

// A handle to standard output; copies refer to the same stream.
class Stdout : public Write<Stdout> {
 public:
  // Locks standard output until the lock is dropped; this thread may still
  // print meanwhile (the lock is reentrant).
  VORN_EXPORT StdoutLock lock() const;

  VORN_EXPORT Result<usize> write(vesh::ByteSlice buf) const;
  VORN_EXPORT Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs) const;
  bool is_write_vectored() const { return true; }
  VORN_EXPORT Result<void> flush() const;
  VORN_EXPORT Result<void> write_all(vesh::ByteSlice buf) const;
  VORN_EXPORT Result<void> write_all_vectored(vesh::Slice<IoSlice> bufs) const;
  // The whole formatted text under one lock.
  VORN_EXPORT Result<void> write_fmt(const vesh::fmt::Arguments& args) const;
  template <vesh::fmt::FixedString S, class... Args>
  Result<void> write_fmt(const vesh::fmt::FormatString<S>& fs, const Args&... args) const {
    return write_fmt(vesh::fmt::format_args(fs, args...).as_arguments());
  }

  int as_raw_fd() const { return 1; }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.pad("Stdout { .. }"); }

 private:
  friend VORN_EXPORT Stdout stdout();
  explicit Stdout(detail::StdoutInstance* inner) : inner_(inner) {}
  detail::StdoutInstance* inner_;
};

class StdoutLock : public Write<StdoutLock> {
 public:
  VORN_EXPORT StdoutLock(StdoutLock&& other) noexcept;
  StdoutLock& operator=(StdoutLock&&) = delete;
  VORN_EXPORT ~StdoutLock();

  VORN_EXPORT Result<usize> write(vesh::ByteSlice buf);
  VORN_EXPORT Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs);
  bool is_write_vectored() const { return true; }
  VORN_EXPORT Result<void> flush();
  VORN_EXPORT Result<void> write_all(vesh::ByteSlice buf);
  VORN_EXPORT Result<void> write_all_vectored(vesh::Slice<IoSlice> bufs);
  VORN_EXPORT Result<void> write_fmt(const vesh::fmt::Arguments& args);
  using Write<StdoutLock>::write_fmt;

  int as_raw_fd() const { return 1; }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.pad("StdoutLock { .. }"); }

 private:
  friend class Stdout;
  StdoutLock() = default;
  template <class G>
  G& guard() {
    return *std::launder(reinterpret_cast<G*>(guard_));
  }
  template <class G>
  void put(G&& g) {
    static_assert(sizeof(G) <= sizeof(guard_) && alignof(G) <= alignof(void*));
    new (guard_) G(std::move(g));
  }
  // The guard of the stream's reentrant lock; its type is the library's own.
  alignas(void*) unsigned char guard_[sizeof(void*)];
};

// A handle to standard error; copies refer to the same stream.
class Stderr : public Write<Stderr> {
 public:
  VORN_EXPORT StderrLock lock() const;

  VORN_EXPORT Result<usize> write(vesh::ByteSlice buf) const;
  VORN_EXPORT Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs) const;
  bool is_write_vectored() const { return true; }
  VORN_EXPORT Result<void> flush() const;
  VORN_EXPORT Result<void> write_all(vesh::ByteSlice buf) const;
  VORN_EXPORT Result<void> write_all_vectored(vesh::Slice<IoSlice> bufs) const;
  VORN_EXPORT Result<void> write_fmt(const vesh::fmt::Arguments& args) const;
  template <vesh::fmt::FixedString S, class... Args>
  Result<void> write_fmt(const vesh::fmt::FormatString<S>& fs, const Args&... args) const {
    return write_fmt(vesh::fmt::format_args(fs, args...).as_arguments());
  }

  int as_raw_fd() const { return 2; }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.pad("Stderr { .. }"); }

 private:
  friend VORN_EXPORT Stderr stderr();
  explicit Stderr(detail::StderrInstance* inner) : inner_(inner) {}
  detail::StderrInstance* inner_;
};

class StderrLock : public Write<StderrLock> {
 public:
  VORN_EXPORT StderrLock(StderrLock&& other) noexcept;
  StderrLock& operator=(StderrLock&&) = delete;
  VORN_EXPORT ~StderrLock();

  VORN_EXPORT Result<usize> write(vesh::ByteSlice buf);
  VORN_EXPORT Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs);
  bool is_write_vectored() const { return true; }
  VORN_EXPORT Result<void> flush();
  VORN_EXPORT Result<void> write_all(vesh::ByteSlice buf);
  VORN_EXPORT Result<void> write_all_vectored(vesh::Slice<IoSlice> bufs);

  int as_raw_fd() const { return 2; }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.pad("StderrLock { .. }"); }

 private:
  friend class Stderr;
  StderrLock() = default;
  template <class G>
  G& guard() {
    return *std::launder(reinterpret_cast<G*>(guard_));
  }
  template <class G>
  void put(G&& g) {
    static_assert(sizeof(G) <= sizeof(guard_) && alignof(G) <= alignof(void*));
    new (guard_) G(std::move(g));
  }
  // The guard of the stream's reentrant lock; its type is the library's own.
  alignas(void*) unsigned char guard_[sizeof(void*)];
};

// The handles, creating the stream on first use.
VORN_EXPORT Stdin stdin();
VORN_EXPORT Stdout stdout();
VORN_EXPORT Stderr stderr();

// The targets of print/println and eprint/eprintln: this thread's sink if
// one is installed, else the stream. A failure panics with "failed printing
// to stdout: {error}" (or stderr).
VORN_EXPORT void _print(const vesh::fmt::Arguments& args);
VORN_EXPORT void _eprint(const vesh::fmt::Arguments& args);

// Install (or, with None, remove) this thread's sink for printed output or
// for standard error; returns the sink installed before, flushed.
VORN_EXPORT vesh::Option<BoxWrite> set_print(vesh::Option<BoxWrite> sink);
VORN_EXPORT vesh::Option<BoxWrite> set_panic(vesh::Option<BoxWrite> sink);

namespace stdout_ {
// The shut-down step: flushes standard output and leaves it unbuffered, so
// text printed later still goes out. Does nothing while another thread
// holds standard output; it never waits.
VORN_EXPORT void cleanup();
}  // namespace stdout_

namespace detail {

// The format string `S` with a newline appended, compiled like any other.
template <vesh::fmt::FixedString S>
struct WithNewline {
  static constexpr usize N = sizeof(S.chars) + 1;
  struct Text {
    char chars[N];
  };
  static constexpr Text text = [] {
    Text t{};
    for (usize i = 0; i + 2 < N; ++i) t.chars[i] = S.chars[i];
    t.chars[N - 2] = '\n';
    return t;
  }();
  static constexpr vesh::fmt::FixedString<N> value{text.chars};
};

template <vesh::fmt::FixedString S>
constexpr const auto& line_of() {
  return vesh::fmt::detail::format_string_object<WithNewline<S>::value>;
}

}  // namespace detail

// print("{} {}"_f, a, b): formatted text to standard output (or this
// thread's sink).
template <vesh::fmt::FixedString S, class... Args>
void print(const vesh::fmt::FormatString<S>& fs, const Args&... args) {
  _print(vesh::fmt::format_args(fs, args...).as_arguments());
}
// As print, with a newline behind the text, in the same write.
template <vesh::fmt::FixedString S, class... Args>
void println(const vesh::fmt::FormatString<S>&, const Args&... args) {
  _print(vesh::fmt::format_args(detail::line_of<S>(), args...).as_arguments());
}
inline void println() { print(vesh::fmt::detail::format_string_object<"\n">); }
// To standard error (or this thread's error sink).
template <vesh::fmt::FixedString S, class... Args>
void eprint(const vesh::fmt::FormatString<S>& fs, const Args&... args) {
  _eprint(vesh::fmt::format_args(fs, args...).as_arguments());
}
template <vesh::fmt::FixedString S, class... Args>
void eprintln(const vesh::fmt::FormatString<S>&, const Args&... args) {
  _eprint(vesh::fmt::format_args(detail::line_of<S>(), args...).as_arguments());
}
inline void eprintln() { eprint(vesh::fmt::detail::format_string_object<"\n">); }

}  // namespace nusk::io::stdio

namespace nusk::io {
using stdio::_eprint;
using stdio::_print;
using stdio::eprint;
using stdio::eprintln;
using stdio::print;
using stdio::println;
using stdio::set_panic;
using stdio::set_print;
using stdio::Stderr;
using stdio::stderr;
using stdio::StderrLock;
using stdio::Stdin;
using stdio::stdin;
using stdio::StdinLock;
using stdio::Stdout;
using stdio::stdout;
using stdio::StdoutLock;
}  // namespace nusk::io

namespace nusk {
using io::eprint;
using io::eprintln;
using io::print;
using io::println;
}  // namespace nusk
