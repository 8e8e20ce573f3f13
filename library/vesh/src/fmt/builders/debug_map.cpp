// Maps: "{1: 2, 3: 4}", with the key-value alternation checked.

#include "pretty_writer.hpp"
#include "vesh/panicking.hpp"

namespace vesh::fmt::builders {

DebugMap debug_map_new(Formatter& fmt) { return DebugMap(fmt, fmt.write_str("{")); }

DebugMap& DebugMap::key(ArgumentV1 key, panic::Location loc) {
  // Once an error is stored nothing more is written, so a broken
  // alternation can no longer garble the output and is not reported.
  if (result_.is_err()) return *this;
  if (has_key_) panicking::panic("attempted to begin a new map entry without completing the previous one", loc);
  result_ = [&]() -> Result {
    if (fmt_->alternate()) {
      if (!has_fields_) VORN_TRY(fmt_->write_str("\n"));
      // The value continues this state, on the key's line.
      state_ = PadAdapterState{};
      PrettyWriter writer(*fmt_, state_);
      VORN_TRY(writer.write(key));
      return writer.write_str(": ");
    }
    if (has_fields_) VORN_TRY(fmt_->write_str(", "));
    VORN_TRY(key.formatter(key.value, *fmt_));
    return fmt_->write_str(": ");
  }();
  if (result_.is_ok()) has_key_ = true;
  return *this;
}

DebugMap& DebugMap::value(ArgumentV1 value, panic::Location loc) {
  if (result_.is_ok()) {
    if (!has_key_) panicking::panic("attempted to format a map value before its key", loc);
    result_ = [&]() -> Result {
      if (fmt_->alternate()) {
        PrettyWriter writer(*fmt_, state_);
        VORN_TRY(writer.write(value));
        return writer.write_str(",\n");
      }
      return value.formatter(value.value, *fmt_);
    }();
    if (result_.is_ok()) has_key_ = false;
  }
  has_fields_ = true;
  return *this;
}

Result DebugMap::finish(panic::Location loc) {
  if (result_.is_err()) return result_;
  if (has_key_) panicking::panic("attempted to finish a map with a partial entry", loc);
  return fmt_->write_str("}");
}

}  // namespace vesh::fmt::builders
