// Lists and sets: "[1, 2]", "{1, 2}".

#include "pretty_writer.hpp"

namespace vesh::fmt::builders {

// Entries are written one by one between the bracket from the `debug_*_new` function and the one
// from `finish`. The first error is kept in `result_` and stops all later output, so callers need
// to look only at the result of `finish`.
void DebugInner::entry(ArgumentV1 value) {
  if (result_.is_ok()) {
    result_ = [&]() -> Result {
      if (fmt_->alternate()) {
        // Only the first entry breaks the line after the bracket; later ones follow the previous
        // ",\n".
        if (!has_fields_) VORN_TRY(fmt_->write_str("\n"));
        PadAdapterState state;
        PrettyWriter writer(*fmt_, state);
        VORN_TRY(writer.write(value));
        return writer.write_str(",\n");
      }
      if (has_fields_) VORN_TRY(fmt_->write_str(", "));
      return value.formatter(value.value, *fmt_);
    }();
  }
  has_fields_ = true;
}

DebugList debug_list_new(Formatter& fmt) { return DebugList(fmt, fmt.write_str("[")); }

Result DebugList::finish() {
  if (inner_.result_.is_ok()) inner_.result_ = inner_.fmt_->write_str("]");
  return inner_.result_;
}

DebugSet debug_set_new(Formatter& fmt) { return DebugSet(fmt, fmt.write_str("{")); }

Result DebugSet::finish() {
  if (inner_.result_.is_ok()) inner_.result_ = inner_.fmt_->write_str("}");
  return inner_.result_;
}

}  // namespace vesh::fmt::builders
