// Buffered byte sources: the concept `BufReadable`, the base `BufRead<Self>`
// with the shared operations as members, and `BufReadRef`, a reference to
// any buffered reader.
//
// A buffered reader supplies `fill_buf` (the bytes it holds, refilling when
// empty) and `consume` (marks bytes as used), besides `read`:
//
//   nusk::String line;
//   while (VORN_TRY(reader.read_line(line)) != 0) { ...; line.clear(); }
//   for (const auto& l : reader.lines()) ...        // lines without "\n" or "\r\n"
//   for (const auto& field : reader.split(',')) ... // byte vectors without the ','
//
// `read_until` copies straight from the reader's buffer into the vector and
// keeps what it appended if a later fill fails. As with Read<Self>, a member
// the reader defines itself hides the default.
#pragma once

#include <concepts>
#include <type_traits>

#include "nusk/io/error.hpp"
#include "nusk/io/read.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

template <class B>
concept BufReadable = requires(B& b, usize n) {
  { b.fill_buf() } -> std::same_as<Result<vesh::Slice<const u8>>>;
  b.consume(n);
};

template <class B>
class Lines;
template <class B>
class Split;
class BufReadRef;

namespace detail {
VORN_EXPORT Result<usize> default_read_until(BufReadRef r, u8 delim, pilv::Vec<u8>& buf);
VORN_EXPORT Result<usize> default_read_line(BufReadRef r, pilv::String& buf);
}  // namespace detail

struct BufReadTable {
  Result<vesh::Slice<const u8>> (*fill_buf)(void* r);
  void (*consume)(void* r, usize amt);
  Result<usize> (*read_until)(void* r, u8 delim, pilv::Vec<u8>& buf);
  Result<usize> (*read_line)(void* r, pilv::String& buf);
};

namespace detail {
template <class B>
struct BufReadTableFor {
  static B& self(void* r) { return *static_cast<B*>(r); }
  static Result<vesh::Slice<const u8>> fill_buf(void* r) { return self(r).fill_buf(); }
  static void consume(void* r, usize amt) { self(r).consume(amt); }
  static Result<usize> read_until(void* r, u8 delim, pilv::Vec<u8>& buf);
  static Result<usize> read_line(void* r, pilv::String& buf);
  static constexpr BufReadTable table{&fill_buf, &consume, &read_until, &read_line};
};
}  // namespace detail

template <class Self>
class BufRead : public Read<Self> {
 public:
  // Appends bytes up to and including `delim` (or to the end of input);
  // returns the count appended, 0 at the end of input.
  Result<usize> read_until(u8 delim, pilv::Vec<u8>& buf);
  // read_until with the newline, for text: new bytes that are not UTF-8
  // are dropped and the error is InvalidData "stream did not contain valid
  // UTF-8".
  Result<usize> read_line(pilv::String& buf);

  // The lines of the input, each without its "\n" or "\r\n". A temporary
  // reader is taken over, so `for (auto line : stdin().lock().lines())`
  // reads from a lock that lives as long as the loop.
  Lines<Self&> lines() &;
  Lines<Self> lines() &&;
  // The pieces of the input between `delim` bytes, without the delimiter;
  // a temporary reader is taken over as by `lines`.
  Split<Self&> split(u8 delim) &;
  Split<Self> split(u8 delim) &&;

 private:
  Self& me() { return static_cast<Self&>(*this); }
};

// A mutable reference to some buffered reader through its table of
// operations; it copies as a reference.
class BufReadRef {
 public:
  template <BufReadable B>
    requires(!std::is_same_v<std::remove_cv_t<B>, BufReadRef>)
  BufReadRef(B& b) : object_(const_cast<std::remove_cv_t<B>*>(&b)), table_(&detail::BufReadTableFor<B>::table) {}
  template <BufReadable B>
  BufReadRef(pilv::Box<B>& b) : BufReadRef(*b) {}
  BufReadRef(void* object, const BufReadTable* table) : object_(object), table_(table) {}

  Result<vesh::Slice<const u8>> fill_buf() const { return table_->fill_buf(object_); }
  void consume(usize amt) const { table_->consume(object_, amt); }
  Result<usize> read_until(u8 delim, pilv::Vec<u8>& buf) const { return table_->read_until(object_, delim, buf); }
  Result<usize> read_line(pilv::String& buf) const { return table_->read_line(object_, buf); }

 private:
  void* object_;
  const BufReadTable* table_;
};

template <class Self>
Result<usize> BufRead<Self>::read_until(u8 delim, pilv::Vec<u8>& buf) {
  return detail::default_read_until(BufReadRef(me()), delim, buf);
}
template <class Self>
Result<usize> BufRead<Self>::read_line(pilv::String& buf) {
  return detail::default_read_line(BufReadRef(me()), buf);
}

namespace detail {
template <class B>
Result<usize> BufReadTableFor<B>::read_until(void* r, u8 delim, pilv::Vec<u8>& buf) {
  if constexpr (requires { self(r).read_until(delim, buf); })
    return self(r).read_until(delim, buf);
  else
    return default_read_until(BufReadRef(r, &table), delim, buf);
}
template <class B>
Result<usize> BufReadTableFor<B>::read_line(void* r, pilv::String& buf) {
  if constexpr (requires { self(r).read_line(buf); })
    return self(r).read_line(buf);
  else
    return default_read_line(BufReadRef(r, &table), buf);
}
}  // namespace detail

}  // namespace nusk::io

#include "nusk/io/bytes.hpp"
#include "nusk/io/chain.hpp"
#include "nusk/io/lines.hpp"
#include "nusk/io/split.hpp"
#include "nusk/io/take.hpp"
