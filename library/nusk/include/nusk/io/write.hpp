// Byte sinks: the concept `Writable`, the base `Write<Self>` that gives a
// writer its shared operations as members, and `WriteRef`, a reference to
// any writer.
//
// A writer supplies `write` and `flush`; deriving from `Write<Self>` adds
// the rest:
//
//   struct Counter : nusk::io::Write<Counter> {
//     nusk::usize total = 0;
//     nusk::io::Result<nusk::usize> write(nusk::Slice<const nusk::u8> buf) {
//       total += buf.len();
//       return nusk::Ok(buf.len());
//     }
//     nusk::io::Result<void> flush() { return nusk::Ok(); }
//   };
//   Counter c;
//   VORN_TRY(c.write_all(bytes));                    // loops until all is written
//   VORN_TRY(c.write_all("text\n"));                 // text is its bytes
//   VORN_TRY(c.write_fmt("{} of {}\n"_f, i, n));     // formatted, keeping the I/O error
//
// The byte-taking operations of the library's writers take a
// nusk::ByteSlice, so a byte vector, a string literal, a str, a
// nusk::String or a std::string goes in as it is. A writer of one's own may
// take a plain Slice<const u8> in `write`; its inherited write_all takes
// text all the same.
//
// As with readers (nusk/io/read.hpp), a writer may define any shared
// operation itself and its own member hides the default, also through a
// WriteRef; the loops are compiled once, in the library, and reach the
// writer through its WriteRef. An owned box of a writer converts to a
// WriteRef that reaches the boxed writer, and a byte vector converts to one
// that appends every write to it:
//
//   nusk::Vec<nusk::u8> all;
//   VORN_TRY(nusk::io::copy(reader, all));
//
// A write of 0 bytes for a non-empty buffer means the writer can take no
// more: the loops fail with WriteZero "failed to write whole buffer" rather
// than spin. `Interrupted` is retried.
#pragma once

#include <concepts>
#include <type_traits>

#include "nusk/io/detail/checked_count.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/io_slice.hpp"
#include "pilv/boxed.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/slice/byte_slice.hpp"

namespace nusk::io {

template <class W>
concept Writable = requires(W& w, vesh::Slice<const u8> buf) {
  { w.write(buf) } -> std::same_as<Result<usize>>;
  { w.flush() } -> std::same_as<Result<void>>;
};

class WriteRef;

namespace detail {

VORN_EXPORT Result<void> default_write_all(WriteRef w, vesh::Slice<const u8> buf);
VORN_EXPORT Result<void> default_write_all_vectored(WriteRef w, vesh::Slice<IoSlice> bufs);
VORN_EXPORT Result<void> default_write_fmt(WriteRef w, const vesh::fmt::Arguments& args);

// Without a vectored primitive, one `write` of the first non-empty buffer.
template <class W>
Result<usize> default_write_vectored(W& w, vesh::Slice<const IoSlice> bufs) {
  for (const IoSlice& b : bufs)
    if (!b.is_empty()) return checked_write(w.write(b.as_slice()), b.len());
  return w.write(vesh::Slice<const u8>());
}

}  // namespace detail

struct WriteTable {
  Result<usize> (*write)(void* w, vesh::Slice<const u8> buf);
  Result<usize> (*write_vectored)(void* w, vesh::Slice<const IoSlice> bufs);
  bool (*is_write_vectored)(const void* w);
  Result<void> (*flush)(void* w);
  Result<void> (*write_all)(void* w, vesh::Slice<const u8> buf);
  Result<void> (*write_all_vectored)(void* w, vesh::Slice<IoSlice> bufs);
  Result<void> (*write_fmt)(void* w, const vesh::fmt::Arguments& args);
};

namespace detail {

template <class W>
struct WriteTableFor {
  static W& self(void* w) { return *static_cast<W*>(w); }
  static Result<usize> write(void* w, vesh::Slice<const u8> buf) { return self(w).write(buf); }
  static Result<usize> write_vectored(void* w, vesh::Slice<const IoSlice> bufs) {
    if constexpr (requires { self(w).write_vectored(bufs); })
      return self(w).write_vectored(bufs);
    else
      return default_write_vectored(self(w), bufs);
  }
  static bool is_write_vectored(const void* w) {
    if constexpr (requires(const W& c) { c.is_write_vectored(); })
      return static_cast<const W*>(w)->is_write_vectored();
    else
      return false;
  }
  static Result<void> flush(void* w) { return self(w).flush(); }
  static Result<void> write_all(void* w, vesh::Slice<const u8> buf);
  static Result<void> write_all_vectored(void* w, vesh::Slice<IoSlice> bufs);
  static Result<void> write_fmt(void* w, const vesh::fmt::Arguments& args);
  static constexpr WriteTable table{&write,     &write_vectored,     &is_write_vectored, &flush,
                                    &write_all, &write_all_vectored, &write_fmt};
};

// A byte vector as a writer: every write appends all of its bytes.
struct VecWriteTable {
  static pilv::Vec<u8>& vec(void* v) { return *static_cast<pilv::Vec<u8>*>(v); }
  static Result<usize> write(void* v, vesh::Slice<const u8> buf) {
    vec(v).extend_from_slice(buf);
    return vesh::Ok(buf.len());
  }
  static Result<usize> write_vectored(void* v, vesh::Slice<const IoSlice> bufs) {
    usize total = 0;
    for (const IoSlice& b : bufs) total += write(v, b.as_slice()).unwrap();
    return vesh::Ok(total);
  }
  static bool is_write_vectored(const void*) { return true; }
  static Result<void> flush(void*) { return vesh::Ok(); }
  static Result<void> write_all(void* v, vesh::Slice<const u8> buf) {
    vec(v).extend_from_slice(buf);
    return vesh::Ok();
  }
  static Result<void> write_all_vectored(void* v, vesh::Slice<IoSlice> bufs);
  static Result<void> write_fmt(void* v, const vesh::fmt::Arguments& args);
  static constexpr WriteTable table{&write,     &write_vectored,     &is_write_vectored, &flush,
                                    &write_all, &write_all_vectored, &write_fmt};
};

}  // namespace detail

// The shared operations, as members of every writer that derives from it.
template <class Self>
class Write {
 public:
  Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs) {
    return detail::default_write_vectored(self(), bufs);
  }
  // Whether write_vectored writes more than the first buffer at a time.
  bool is_write_vectored() const { return false; }

  // Writes all of `buf`.
  Result<void> write_all(vesh::ByteSlice buf);
  // Writes all of `bufs`, advancing the slices in place as data goes out
  // (on failure they show what was not written).
  Result<void> write_all_vectored(vesh::Slice<IoSlice> bufs);
  // Writes a formatted request; the error is the writer's own, or Other
  // "formatter error" when a value's formatting failed by itself.
  Result<void> write_fmt(const vesh::fmt::Arguments& args);
  template <vesh::fmt::FixedString S, class... Args>
  Result<void> write_fmt(const vesh::fmt::FormatString<S>& fs, const Args&... args);

  Self& by_ref() { return self(); }

 protected:
  Self& self() { return static_cast<Self&>(*this); }
};

// A mutable reference to some writer, reached through its table of
// operations. It is itself a writer and copies as a reference. A shared
// writer counts when its operations are const (a `const Stdout&`, which
// locks inside); the table then reaches it as const.
class WriteRef : public Write<WriteRef> {
 public:
  template <Writable W>
    requires(!std::is_same_v<std::remove_cv_t<W>, WriteRef>)
  WriteRef(W& w) : object_(const_cast<std::remove_cv_t<W>*>(&w)), table_(&detail::WriteTableFor<W>::table) {}
  template <Writable W>
  WriteRef(pilv::Box<W>& w) : WriteRef(*w) {}
  // A byte vector takes every write at its end.
  WriteRef(pilv::Vec<u8>& v) : object_(&v), table_(&detail::VecWriteTable::table) {}
  WriteRef(void* object, const WriteTable* table) : object_(object), table_(table) {}

  Result<usize> write(vesh::ByteSlice buf) const { return table_->write(object_, buf); }
  Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs) const { return table_->write_vectored(object_, bufs); }
  bool is_write_vectored() const { return table_->is_write_vectored(object_); }
  Result<void> flush() const { return table_->flush(object_); }
  Result<void> write_all(vesh::ByteSlice buf) const { return table_->write_all(object_, buf); }
  Result<void> write_all_vectored(vesh::Slice<IoSlice> bufs) const {
    return table_->write_all_vectored(object_, bufs);
  }
  Result<void> write_fmt(const vesh::fmt::Arguments& args) const { return table_->write_fmt(object_, args); }
  template <vesh::fmt::FixedString S, class... Args>
  Result<void> write_fmt(const vesh::fmt::FormatString<S>& fs, const Args&... args) const {
    return write_fmt(vesh::fmt::format_args(fs, args...).as_arguments());
  }

  void* object() const { return object_; }
  const WriteTable* table() const { return table_; }

 private:
  void* object_;
  const WriteTable* table_;
};

template <class Self>
Result<void> Write<Self>::write_all(vesh::ByteSlice buf) {
  return detail::default_write_all(WriteRef(self()), buf);
}
template <class Self>
Result<void> Write<Self>::write_all_vectored(vesh::Slice<IoSlice> bufs) {
  return detail::default_write_all_vectored(WriteRef(self()), bufs);
}
template <class Self>
Result<void> Write<Self>::write_fmt(const vesh::fmt::Arguments& args) {
  return detail::default_write_fmt(WriteRef(self()), args);
}
// Through the table, so a writer's own write_fmt is the one that runs.
template <class Self>
template <vesh::fmt::FixedString S, class... Args>
Result<void> Write<Self>::write_fmt(const vesh::fmt::FormatString<S>& fs, const Args&... args) {
  return WriteRef(self()).write_fmt(vesh::fmt::format_args(fs, args...).as_arguments());
}

namespace detail {

inline Result<void> VecWriteTable::write_all_vectored(void* v, vesh::Slice<IoSlice> bufs) {
  return default_write_all_vectored(WriteRef(v, &table), bufs);
}
inline Result<void> VecWriteTable::write_fmt(void* v, const vesh::fmt::Arguments& args) {
  return default_write_fmt(WriteRef(v, &table), args);
}

template <class W>
Result<void> WriteTableFor<W>::write_all(void* w, vesh::Slice<const u8> buf) {
  if constexpr (requires { self(w).write_all(buf); })
    return self(w).write_all(buf);
  else
    return default_write_all(WriteRef(w, &table), buf);
}
template <class W>
Result<void> WriteTableFor<W>::write_all_vectored(void* w, vesh::Slice<IoSlice> bufs) {
  if constexpr (requires { self(w).write_all_vectored(bufs); })
    return self(w).write_all_vectored(bufs);
  else
    return default_write_all_vectored(WriteRef(w, &table), bufs);
}
template <class W>
Result<void> WriteTableFor<W>::write_fmt(void* w, const vesh::fmt::Arguments& args) {
  if constexpr (requires { self(w).write_fmt(args); })
    return self(w).write_fmt(args);
  else
    return default_write_fmt(WriteRef(w, &table), args);
}

}  // namespace detail

}  // namespace nusk::io
