// Names with positional fields, and plain tuples: "Name(1, 2)", "(1,)".

#include "pretty_writer.hpp"

namespace vesh::fmt::builders {

DebugTuple debug_tuple_new(Formatter& fmt, str name) { return DebugTuple(fmt, fmt.write_str(name), name.is_empty()); }

DebugTuple& DebugTuple::field(ArgumentV1 value) {
  if (result_.is_ok()) {
    result_ = [&]() -> Result {
      if (fmt_->alternate()) {
        if (fields_ == 0) VORN_TRY(fmt_->write_str("(\n"));
        PadAdapterState state;
        PrettyWriter writer(*fmt_, state);
        VORN_TRY(writer.write(value));
        return writer.write_str(",\n");
      }
      VORN_TRY(fmt_->write_str(fields_ == 0 ? "(" : ", "));
      return value.formatter(value.value, *fmt_);
    }();
  }
  ++fields_;
  return *this;
}

Result DebugTuple::finish() {
  if (fields_ > 0 && result_.is_ok()) {
    result_ = [&]() -> Result {
      // "(x)" would read as a parenthesised value, not a tuple; the pretty
      // form already ends its one field with a comma.
      if (fields_ == 1 && empty_name_ && !fmt_->alternate()) VORN_TRY(fmt_->write_str(","));
      return fmt_->write_str(")");
    }();
  }
  return result_;
}

}  // namespace vesh::fmt::builders
