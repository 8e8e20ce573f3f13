// The formatter through which one pretty item is written: the outer
// formatter's options over a PadAdapter on the outer sink, both on the stack
// of the call that writes the item.
#pragma once

#include "vesh/fmt/builders.hpp"

namespace vesh::fmt::builders {

class PrettyWriter {
 public:
  PrettyWriter(const Formatter& outer, PadAdapterState& state)
      : adapter_(outer.buf(), state), fmt_(outer.wrap_buf(WriteRef(adapter_))) {}
  // The formatter holds the adapter's address.
  PrettyWriter(const PrettyWriter&) = delete;
  PrettyWriter& operator=(const PrettyWriter&) = delete;

  Formatter& fmt() { return fmt_; }
  Result write_str(str s) { return fmt_.write_str(s); }
  Result write(ArgumentV1 value) { return value.formatter(value.value, fmt_); }

 private:
  PadAdapter adapter_;
  Formatter fmt_;
};

}  // namespace vesh::fmt::builders
