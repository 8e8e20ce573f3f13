// Byte sources: the concept `Readable`, the base `Read<Self>` that gives a
// reader its shared operations as members, and `ReadRef`, a reference to
// any reader.
//
// A reader supplies only `read`; deriving from `Read<Self>` adds the rest:
//
//   struct Zeros : nusk::io::Read<Zeros> {
//     nusk::io::Result<nusk::usize> read(nusk::Slice<nusk::u8> buf) {
//       for (nusk::u8& b : buf) b = 0;
//       return nusk::Ok(buf.len());
//     }
//   };
//   Zeros z;
//   nusk::u8 block[512];
//   VORN_TRY(z.read_exact(block));          // loops over `read` until full
//   nusk::Vec<nusk::u8> all;
//   VORN_TRY(file.read_to_end(all));        // appends everything up to the end
//
// A reader may define any shared operation itself (a faster
// `read_to_end`, a real `read_vectored`, `initializer` returning `nop()`);
// its own member then hides the default, also when the reader is reached
// through a ReadRef. The loops themselves are compiled once, in the
// library: a default member erases the reader into a ReadRef (its address
// and a table of its operations, the way nusk::fmt::WriteRef reaches text
// sinks) and calls the exported loop. A type that does not derive from
// Read<Self> but has `read` is still a reader for every function that
// takes a ReadRef.
//
// The rules of every loop: a short read is normal, `Interrupted` is
// retried, a read of 0 bytes is the end of input, any other error ends the
// loop with everything read so far kept in place.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "nusk/io/detail/checked_count.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/initializer.hpp"
#include "nusk/io/io_slice.hpp"
#include "pilv/boxed.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

using vesh::u64;

template <class R>
concept Readable = requires(R& r, vesh::Slice<u8> buf) {
  { r.read(buf) } -> std::same_as<Result<usize>>;
};

template <class R>
class Bytes;
template <class R>
class Take;
template <class A, class B>
class Chain;
class ReadRef;

namespace detail {

// The exported loops behind the default operations.
VORN_EXPORT Result<usize> default_read_to_end(ReadRef r, pilv::Vec<u8>& buf);
VORN_EXPORT Result<usize> default_read_to_string(ReadRef r, pilv::String& buf);
VORN_EXPORT Result<void> default_read_exact(ReadRef r, vesh::Slice<u8> buf);

// Without a vectored primitive, one `read` into the first non-empty buffer.
template <class R>
Result<usize> default_read_vectored(R& r, vesh::Slice<IoSliceMut> bufs) {
  for (IoSliceMut& b : bufs)
    if (!b.is_empty()) return checked_read(r.read(b.as_mut_slice()), b.len());
  return r.read(vesh::Slice<u8>());
}

// A reader's Initializer; zeroing for readers that do not say.
template <class R>
Initializer initializer_of(const R& r) {
  if constexpr (requires { r.initializer(); })
    return r.initializer();
  else
    return Initializer::zeroing();
}

}  // namespace detail

struct ReadTable {
  Result<usize> (*read)(void* r, vesh::Slice<u8> buf);
  Result<usize> (*read_vectored)(void* r, vesh::Slice<IoSliceMut> bufs);
  Initializer (*initializer)(const void* r);
  Result<usize> (*read_to_end)(void* r, pilv::Vec<u8>& buf);
  Result<usize> (*read_to_string)(void* r, pilv::String& buf);
  Result<void> (*read_exact)(void* r, vesh::Slice<u8> buf);
};

namespace detail {

template <class R>
struct ReadTableFor {
  static R& self(void* r) { return *static_cast<R*>(r); }
  static Result<usize> read(void* r, vesh::Slice<u8> buf) { return self(r).read(buf); }
  static Result<usize> read_vectored(void* r, vesh::Slice<IoSliceMut> bufs) {
    if constexpr (requires { self(r).read_vectored(bufs); })
      return self(r).read_vectored(bufs);
    else
      return default_read_vectored(self(r), bufs);
  }
  static Initializer initializer(const void* r) { return initializer_of(*static_cast<const R*>(r)); }
  static Result<usize> read_to_end(void* r, pilv::Vec<u8>& buf);
  static Result<usize> read_to_string(void* r, pilv::String& buf);
  static Result<void> read_exact(void* r, vesh::Slice<u8> buf);
  static constexpr ReadTable table{&read, &read_vectored, &initializer, &read_to_end, &read_to_string, &read_exact};
};

}  // namespace detail

// The shared operations, as members of every reader that derives from it.
template <class Self>
class Read {
 public:
  Result<usize> read_vectored(vesh::Slice<IoSliceMut> bufs) { return detail::default_read_vectored(self(), bufs); }
  // Readers that do not say otherwise get zeroed buffers.
  Initializer initializer() const { return Initializer::zeroing(); }

  // Appends everything up to the end of input to `buf`; returns the count
  // appended. Bytes read before an error stay in `buf`.
  Result<usize> read_to_end(pilv::Vec<u8>& buf);
  // As read_to_end, for text: if the new bytes are not UTF-8, none of them
  // is kept and the error is InvalidData "stream did not contain valid
  // UTF-8" (or the read's own error, if it failed).
  Result<usize> read_to_string(pilv::String& buf);
  // Fills `buf` completely, or fails with UnexpectedEof "failed to fill
  // whole buffer" when the input ends first.
  Result<void> read_exact(vesh::Slice<u8> buf);

  Self& by_ref() { return self(); }
  // The adaptors borrow a named reader and take over a temporary one (the
  // adaptor would outlive it): `BufReader<File>(f).bytes()` owns the
  // buffered reader.
  //
  // The bytes one by one.
  Bytes<Self&> bytes() &;
  Bytes<Self> bytes() &&;
  // At most `limit` bytes of this reader.
  Take<Self&> take(u64 limit) &;
  Take<Self> take(u64 limit) &&;
  // This reader to its end, then `next`.
  template <class Next>
  Chain<Self&, Next> chain(Next&& next) &;
  template <class Next>
  Chain<Self, Next> chain(Next&& next) &&;

 protected:
  Self& self() { return static_cast<Self&>(*this); }
};

// A mutable reference to some reader, reached through its table of
// operations. It is itself a reader and copies as a reference. An owned
// box of a reader converts too, and reaches the boxed reader; a shared
// reader whose operations are const (a `const Stdin&`) is kept as const.
class ReadRef : public Read<ReadRef> {
 public:
  template <Readable R>
    requires(!std::is_same_v<std::remove_cv_t<R>, ReadRef>)
  ReadRef(R& r) : object_(const_cast<std::remove_cv_t<R>*>(&r)), table_(&detail::ReadTableFor<R>::table) {}
  template <Readable R>
  ReadRef(pilv::Box<R>& r) : ReadRef(*r) {}
  ReadRef(void* object, const ReadTable* table) : object_(object), table_(table) {}

  Result<usize> read(vesh::Slice<u8> buf) const { return table_->read(object_, buf); }
  Result<usize> read_vectored(vesh::Slice<IoSliceMut> bufs) const { return table_->read_vectored(object_, bufs); }
  Initializer initializer() const { return table_->initializer(object_); }
  Result<usize> read_to_end(pilv::Vec<u8>& buf) const { return table_->read_to_end(object_, buf); }
  Result<usize> read_to_string(pilv::String& buf) const { return table_->read_to_string(object_, buf); }
  Result<void> read_exact(vesh::Slice<u8> buf) const { return table_->read_exact(object_, buf); }

  void* object() const { return object_; }
  const ReadTable* table() const { return table_; }

 private:
  void* object_;
  const ReadTable* table_;
};

template <class Self>
Result<usize> Read<Self>::read_to_end(pilv::Vec<u8>& buf) {
  return detail::default_read_to_end(ReadRef(self()), buf);
}
template <class Self>
Result<usize> Read<Self>::read_to_string(pilv::String& buf) {
  return detail::default_read_to_string(ReadRef(self()), buf);
}
template <class Self>
Result<void> Read<Self>::read_exact(vesh::Slice<u8> buf) {
  return detail::default_read_exact(ReadRef(self()), buf);
}

namespace detail {

template <class R>
Result<usize> ReadTableFor<R>::read_to_end(void* r, pilv::Vec<u8>& buf) {
  if constexpr (requires { self(r).read_to_end(buf); })
    return self(r).read_to_end(buf);
  else
    return default_read_to_end(ReadRef(r, &table), buf);
}
template <class R>
Result<usize> ReadTableFor<R>::read_to_string(void* r, pilv::String& buf) {
  if constexpr (requires { self(r).read_to_string(buf); })
    return self(r).read_to_string(buf);
  else
    return default_read_to_string(ReadRef(r, &table), buf);
}
template <class R>
Result<void> ReadTableFor<R>::read_exact(void* r, vesh::Slice<u8> buf) {
  if constexpr (requires { self(r).read_exact(buf); })
    return self(r).read_exact(buf);
  else
    return default_read_exact(ReadRef(r, &table), buf);
}

}  // namespace detail

}  // namespace nusk::io

// The adaptors, which are buffered when their readers are.
#include "nusk/io/buf_read.hpp"
