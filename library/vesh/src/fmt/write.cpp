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

Result write(WriteRef output, const Arguments& args) {
  // Everything goes through the formatter's own copy of the sink: the
  // parameter then never needs an address, and its two words go straight
  // into the formatter.
  Formatter f(output);
  const str* pieces = args.pieces_.as_ptr();
  const usize piece_count = args.pieces_.len();
  const ArgumentV1* arguments = args.args_.as_ptr();
  const usize argument_count = args.args_.len();
  usize n;

  // Every piece is written, an empty one too: a sink that fails on its
  // first call must see that call, whatever the value after it writes.
  if (!args.has_specs_) {
    n = piece_count < argument_count ? piece_count : argument_count;
    for (usize i = 0; i < n; ++i) {
      if (f.buf_.write_str(pieces[i]).is_err()) return Err(Error{});
      const ArgumentV1& arg = arguments[i];
      if (arg.formatter(arg.value, f).is_err()) return Err(Error{});
    }
  } else {
    const ArgSpec* placements = args.specs_.as_ptr();
    const usize spec_count = args.specs_.len();
    n = piece_count < spec_count ? piece_count : spec_count;
    for (usize i = 0; i < n; ++i) {
      if (f.buf_.write_str(pieces[i]).is_err()) return Err(Error{});
      const ArgSpec& spec = placements[i];
      f.set_options(spec, [&](usize k) { return args.args_[k].as_usize(); });
      const ArgumentV1& arg = args.args_[spec.position];
      if (arg.formatter(arg.value, f).is_err()) return Err(Error{});
    }
  }

  if (n < piece_count && f.buf_.write_str(pieces[n]).is_err()) return Err(Error{});
  return Ok();
}

usize Arguments::estimated_capacity() const {
  usize total = 0;
  for (str piece : pieces_) total += piece.len();
  return estimate_capacity(total, args_.len(), [&] { return pieces_[0].is_empty(); });
}

}  // namespace vesh::fmt
