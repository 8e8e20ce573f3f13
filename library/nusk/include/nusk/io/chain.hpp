// `Chain<A, B>`: one reader to its end, then another, made by
// `first.chain(second)`.
//
//   nusk::io::Cursor<nusk::Slice<const nusk::u8>> head(...), body(...);
//   nusk::Vec<nusk::u8> all;
//   VORN_TRY(head.chain(body).read_to_end(all));
//
// The first reader is done once it reports the end of input for a
// non-empty buffer; from then on only the second is read. An lvalue
// argument is borrowed, an rvalue is moved into the chain. Over buffered
// readers the chain is buffered too.
#pragma once

#include <utility>

#include "nusk/io/buf_read.hpp"
#include "nusk/io/detail/checked_count.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/read.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

template <class A, class B>
class Chain : public BufRead<Chain<A, B>> {
  using First = std::remove_reference_t<A>;
  using Second = std::remove_reference_t<B>;

 public:
  Chain(A first, B second)
    requires Readable<First> && Readable<Second>
      : first_(std::forward<A>(first)), second_(std::forward<B>(second)), done_first_(false) {}

  const First& first() const { return first_; }
  const Second& second() const { return second_; }
  First& first_mut() { return first_; }
  Second& second_mut() { return second_; }

  Result<usize> read(vesh::Slice<u8> buf) {
    if (!done_first_) {
      usize n = VORN_TRY(detail::checked_read(first_.read(buf), buf.len()));
      if (n != 0 || buf.is_empty()) return vesh::Ok(n);
      done_first_ = true;
    }
    return detail::checked_read(second_.read(buf), buf.len());
  }
  // Zeroing when either side asks for it.
  Initializer initializer() const {
    Initializer a = detail::initializer_of(first_);
    return a.should_initialize() ? a : detail::initializer_of(second_);
  }

  Result<vesh::Slice<const u8>> fill_buf()
    requires BufReadable<First> && BufReadable<Second>
  {
    if (!done_first_) {
      vesh::Slice<const u8> buf = VORN_TRY(first_.fill_buf());
      if (!buf.is_empty()) return vesh::Ok(buf);
      done_first_ = true;
    }
    return second_.fill_buf();
  }
  void consume(usize amt)
    requires BufReadable<First> && BufReadable<Second>
  {
    if (!done_first_)
      first_.consume(amt);
    else
      second_.consume(amt);
  }

 private:
  A first_;
  B second_;
  bool done_first_;
};

template <class Self>
template <class Next>
Chain<Self&, Next> Read<Self>::chain(Next&& next) & {
  return Chain<Self&, Next>(self(), std::forward<Next>(next));
}
template <class Self>
template <class Next>
Chain<Self, Next> Read<Self>::chain(Next&& next) && {
  return Chain<Self, Next>(std::move(self()), std::forward<Next>(next));
}

}  // namespace nusk::io
