// The formatting driver: walks a request and writes it into a sink.

#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/write.hpp"
#include "vesh/panicking.hpp"

namespace vesh::fmt {

Result USIZE_MARKER(const void*, Formatter&) {
  // Never called for output: the driver only compares its address.
  return Ok();
}

namespace {

Option<usize> count_of(SpecCount count, Slice<const ArgumentV1> args) {
  switch (count.tag) {
    case SpecCount::Tag::Is:
      return count.value;
    case SpecCount::Tag::Implied:
      return None;
    case SpecCount::Tag::Param:
      return args[count.value].as_usize();
  }
  return None;
}

}  // namespace

Result write(WriteRef output, const Arguments& args) {
  Formatter f(output);
  Slice<const str> pieces = args.pieces();
  Slice<const ArgumentV1> arguments = args.args();
  const str* piece = pieces.as_ptr();
  usize n;

  Option<Slice<const ArgSpec>> specs = args.specs();
  if (specs.is_none()) {
    n = pieces.len() < arguments.len() ? pieces.len() : arguments.len();
    for (usize i = 0; i < n; ++i) {
      if (!piece[i].is_empty() && output.write_str(piece[i]).is_err()) return Err(Error{});
      const ArgumentV1& arg = arguments.as_ptr()[i];
      if (arg.formatter(arg.value, f).is_err()) return Err(Error{});
    }
  } else {
    Slice<const ArgSpec> placements = *specs;
    n = pieces.len() < placements.len() ? pieces.len() : placements.len();
    for (usize i = 0; i < n; ++i) {
      if (!piece[i].is_empty() && output.write_str(piece[i]).is_err()) return Err(Error{});
      const ArgSpec& spec = placements.as_ptr()[i];
      f.fill_ = spec.fill;
      f.align_ = spec.align;
      f.flags_ = spec.flags;
      f.width_ = count_of(spec.width, arguments);
      f.precision_ = count_of(spec.precision, arguments);
      const ArgumentV1& arg = arguments[spec.position];
      if (arg.formatter(arg.value, f).is_err()) return Err(Error{});
    }
  }

  if (n < pieces.len() && output.write_str(piece[n]).is_err()) return Err(Error{});
  return Ok();
}

usize Arguments::estimated_capacity() const {
  usize total = 0;
  for (str piece : pieces_) total += piece.len();
  if (args_.is_empty()) return total;
  // A leading argument with little text around it may well stay short.
  if (pieces_[0].is_empty() && total < 16) return 0;
  usize doubled;
  if (__builtin_mul_overflow(total, usize{2}, &doubled)) return 0;
  return doubled;
}

}  // namespace vesh::fmt
