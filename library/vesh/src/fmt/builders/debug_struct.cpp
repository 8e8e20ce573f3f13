// Records with named fields: "Name { a: 1 }".

#include "pretty_writer.hpp"

namespace vesh::fmt::builders {

// Writes a record piece by piece: the name at once, the opening brace with the first field, the
// closing one in a finish call. `result_` carries the first error through the chain, after which
// nothing more is written.
DebugStruct debug_struct_new(Formatter& fmt, str name) { return DebugStruct(fmt, fmt.write_str(name)); }

DebugStruct& DebugStruct::field(str name, ArgumentV1 value) {
  if (result_.is_ok()) {
    result_ = [&]() -> Result {
      if (fmt_->alternate()) {
        // The brace waits for a first field, so a record without fields prints as its bare name.
        if (!has_fields_) VORN_TRY(fmt_->write_str(" {\n"));
        PadAdapterState state;
        PrettyWriter writer(*fmt_, state);
        VORN_TRY(writer.write_str(name));
        VORN_TRY(writer.write_str(": "));
        VORN_TRY(writer.write(value));
        return writer.write_str(",\n");
      }
      VORN_TRY(fmt_->write_str(has_fields_ ? ", " : " { "));
      VORN_TRY(fmt_->write_str(name));
      VORN_TRY(fmt_->write_str(": "));
      // The outer options reach the value itself: a width pads the value,
      // not the field name.
      return value.formatter(value.value, *fmt_);
    }();
  }
  has_fields_ = true;
  return *this;
}

Result DebugStruct::finish() {
  // In the pretty form the last field already ended its line, so the brace needs no space before
  // it.
  if (has_fields_ && result_.is_ok()) result_ = fmt_->write_str(fmt_->alternate() ? "}" : " }");
  return result_;
}

Result DebugStruct::finish_non_exhaustive() {
  if (result_.is_ok()) {
    result_ = [&]() -> Result {
      if (fmt_->alternate()) {
        if (!has_fields_) VORN_TRY(fmt_->write_str(" {\n"));
        PadAdapterState state;
        PrettyWriter writer(*fmt_, state);
        VORN_TRY(writer.write_str("..\n"));
        // Goes to the outer formatter, not the writer, so that the brace is not indented with the
        // fields.
        return fmt_->write_str("}");
      }
      // Gives "Name { a: 1, .. }" after a field and "Name { .. }" without one.
      VORN_TRY(fmt_->write_str(has_fields_ ? ", .." : " { .."));
      return fmt_->write_str(" }");
    }();
  }
  return result_;
}

}  // namespace vesh::fmt::builders
