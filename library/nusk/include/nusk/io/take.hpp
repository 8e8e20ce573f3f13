// `Take<R>`: at most a given number of bytes of a reader, made by
// `reader.take(limit)`.
//
//   nusk::Vec<nusk::u8> header;
//   VORN_TRY(file.take(512).read_to_end(header));   // up to 512 bytes
//
// The limit counts down as bytes come through; at 0 the adaptor reports the
// end of input without asking the inner reader. Over a buffered reader it is
// buffered too.
#pragma once

#include <utility>

#include "nusk/io/buf_read.hpp"
#include "nusk/io/detail/checked_count.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/read.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

template <class R>
class Take : public BufRead<Take<R>> {
 public:
  Take(R inner, u64 limit)
    requires Readable<std::remove_reference_t<R>>
      : inner_(std::forward<R>(inner)), limit_(limit) {}

  // The bytes still allowed.
  u64 limit() const { return limit_; }
  void set_limit(u64 limit) { limit_ = limit; }
  const std::remove_reference_t<R>& get_ref() const { return inner_; }
  std::remove_reference_t<R>& get_mut() { return inner_; }
  R into_inner() && { return std::forward<R>(inner_); }

  Result<usize> read(vesh::Slice<u8> buf) {
    if (limit_ == 0) return vesh::Ok(usize{0});
    usize max = buf.len() < limit_ ? buf.len() : static_cast<usize>(limit_);
    usize n = VORN_TRY(detail::checked_read(inner_.read(buf.range_to(max)), max));
    limit_ -= n;
    return vesh::Ok(n);
  }
  Initializer initializer() const { return detail::initializer_of(inner_); }

  Result<vesh::Slice<const u8>> fill_buf()
    requires BufReadable<std::remove_reference_t<R>>
  {
    if (limit_ == 0) return vesh::Ok(vesh::Slice<const u8>());
    vesh::Slice<const u8> buf = VORN_TRY(inner_.fill_buf());
    usize cap = buf.len() < limit_ ? buf.len() : static_cast<usize>(limit_);
    return vesh::Ok(buf.range_to(cap));
  }
  void consume(usize amt)
    requires BufReadable<std::remove_reference_t<R>>
  {
    usize n = amt < limit_ ? amt : static_cast<usize>(limit_);
    limit_ -= n;
    inner_.consume(n);
  }

 private:
  R inner_;
  u64 limit_;
};

template <class Self>
Take<Self&> Read<Self>::take(u64 limit) & {
  return Take<Self&>(self(), limit);
}
template <class Self>
Take<Self> Read<Self>::take(u64 limit) && {
  return Take<Self>(std::move(self()), limit);
}

}  // namespace nusk::io
