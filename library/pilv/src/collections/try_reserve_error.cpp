// Display and Debug of `TryReserveError`.

#include "pilv/collections/try_reserve_error.hpp"

#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/write.hpp"

namespace pilv::collections {

using vesh::fmt::Formatter;
using vesh::fmt::Result;

namespace {

// Indents every line written through it by four spaces, so that a nested
// value's pretty form lines up under its field.
struct IndentWriter {
  vesh::fmt::WriteRef out;
  bool on_newline = true;

  Result write_str(vesh::str s) {
    const char* p = s.data();
    vesh::usize left = s.len();
    while (left > 0) {
      if (on_newline) VORN_TRY(out.write_str("    "));
      vesh::usize n = 0;
      while (n < left && p[n] != '\n') ++n;
      on_newline = n < left;
      if (on_newline) ++n;
      VORN_TRY(out.write_str(vesh::str(p, n)));
      p += n;
      left -= n;
    }
    return vesh::Ok();
  }
};

}  // namespace

Result TryReserveError::display(Formatter& f) const {
  VORN_TRY(f.write_str("memory allocation failed"));
  return f.write_str(kind_ == Kind::CapacityOverflow ? " because the computed capacity exceeded the collection's maximum"
                                                     : " because the memory allocator returned a error");
}

Result TryReserveError::debug(Formatter& f) const {
  if (kind_ == Kind::CapacityOverflow) return f.write_str("CapacityOverflow");
  if (!f.alternate()) {
    VORN_TRY(f.write_str("AllocError { layout: "));
    VORN_TRY(layout_.debug(f));
    return f.write_str(", non_exhaustive: () }");
  }
  VORN_TRY(f.write_str("AllocError {\n"));
  IndentWriter indent{f.buf()};
  Formatter inner = f.wrap_buf(vesh::fmt::WriteRef(indent));
  VORN_TRY(inner.write_str("layout: "));
  VORN_TRY(layout_.debug(inner));
  VORN_TRY(inner.write_str(",\nnon_exhaustive: (),\n"));
  return f.write_str("}");
}

}  // namespace pilv::collections
