// `Location`: a source position (file, line, column) carried by every panic.
//
// Functions that report their caller's position take a `Location` as their
// last parameter with `Location::caller()` as its default, so a call written
// without it records where it was written:
//
//   [[noreturn]] void fail(vesh::panic::Location loc = vesh::panic::Location::caller());
//   fail();   // records this line
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"

namespace vesh::panic {

class Location {
 public:
  static constexpr Location internal_constructor(str file, u32 line, u32 col) { return Location(file, line, col); }

  // The position of the code that calls the location-tracking function in
  // whose default argument this call stands.
  static constexpr Location caller(const char* file = VORN_CALLER_FILE, u32 line = VORN_CALLER_LINE,
                                   u32 col = VORN_CALLER_COLUMN) {
    return Location(str(file), line, col);
  }

  constexpr str file() const { return file_; }
  constexpr u32 line() const { return line_; }
  constexpr u32 column() const { return col_; }

 private:
  constexpr Location(str file, u32 line, u32 col) : file_(file), line_(line), col_(col) {}

  str file_;
  u32 line_;
  u32 col_;

  friend struct LocationFields;
};

}  // namespace vesh::panic
