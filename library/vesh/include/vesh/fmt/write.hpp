// The text-sink interface `Write` and `WriteRef`, a reference to any sink.
//
// A sink is any type with `fmt::Result write_str(str)`; it may also define
// `write_char(char32_t)` and `write_fmt(const Arguments&)`, which otherwise
// default to encoding the character (U+FFFD for a value that is none) and to
// running the formatting driver:
//
//   struct Counter {
//     usize bytes = 0;
//     vesh::fmt::Result write_str(vesh::str s) { bytes += s.len(); return vesh::Ok(); }
//   };
//
// The engine reaches sinks through `WriteRef`: the object's address and its
// table of operations, so sinks stay plain types without a virtual table.
#pragma once

#include <concepts>
#include <type_traits>

#include "vesh/char_/encode.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace vesh::fmt {

class Arguments;
class WriteRef;

// The formatting driver: writes `args` into `output`.
VORN_EXPORT Result write(WriteRef output, const Arguments& args);

template <class W>
concept Write = requires(W& w, str s) {
  { w.write_str(s) } -> std::same_as<Result>;
};

struct WriteTable {
  Result (*write_str)(void* object, str s);
  Result (*write_char)(void* object, char32_t c);
  Result (*write_fmt)(void* object, const Arguments& args);
};

namespace detail {

// Where the table is a known constant (a format string compiled into its
// caller), the optimiser turns the call through it into a direct call and
// inlines the sink's own code. The functions are not forced inline: their
// addresses fill the table, and a call that becomes direct only after
// g++ -Og has done its inlining is then an error for a forced-inline callee.
template <class W>
struct WriteTableFor {
  static Result write_str(void* object, str s) { return static_cast<W*>(object)->write_str(s); }
  static Result write_char(void* object, char32_t c) {
    if constexpr (requires(W& w) { w.write_char(c); }) {
      return static_cast<W*>(object)->write_char(c);
    } else {
      // A value that is no character is encoded as U+FFFD.
      u8 buf[4];
      usize n = char_::encode_utf8_raw(c, buf);
      return static_cast<W*>(object)->write_str(str::from_utf8_unchecked(buf, n));
    }
  }
  static Result write_fmt(void* object, const Arguments& args);
  static constexpr WriteTable table{&write_str, &write_char, &write_fmt};
};

}  // namespace detail

// A mutable reference to some sink, reached through its table of operations.
// It is itself a sink and copies as a reference.
class WriteRef {
 public:
  template <Write W>
    requires(!std::is_same_v<std::remove_cv_t<W>, WriteRef>)
  constexpr WriteRef(W& sink) : object_(&sink), table_(&detail::WriteTableFor<W>::table) {}
  constexpr WriteRef(void* object, const WriteTable* table) : object_(object), table_(table) {}

  VORN_INLINE Result write_str(str s) const { return table_->write_str(object_, s); }
  VORN_INLINE Result write_char(char32_t c) const { return table_->write_char(object_, c); }
  Result write_fmt(const Arguments& args) const { return table_->write_fmt(object_, args); }

  void* object() const { return object_; }
  const WriteTable* table() const { return table_; }

 private:
  void* object_;
  const WriteTable* table_;
};

template <class W>
Result detail::WriteTableFor<W>::write_fmt(void* object, const Arguments& args) {
  if constexpr (requires(W& w, const Arguments& a) { w.write_fmt(a); }) {
    return static_cast<W*>(object)->write_fmt(args);
  } else {
    return vesh::fmt::write(WriteRef(object, &table), args);
  }
}

}  // namespace vesh::fmt
