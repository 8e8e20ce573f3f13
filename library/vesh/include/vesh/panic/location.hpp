// `Location`: a source position (file, line, column) carried by every panic.
//
// Functions that report their caller's position take a `Location` as their
// last parameter with `Location::caller()` as its default, so a call written
// without it records where it was written:
//
//   [[noreturn]] void fail(vesh::panic::Location loc = vesh::panic::Location::caller());
//   fail();   // records this line
//
// Display gives "src/main.cpp:12:5"; Debug the record form with fields
// "file", "line" and "col".
//
// File, line and column are the compiler's: the file as the compiler was
// given it (the library's own sources are named from the source root,
// "library/nusk/src/..."), and the column where that compiler places the
// call. For `    fail();` clang++ 14 records column 5, the call's first
// character, and g++ 12 column 9, its opening parenthesis; neither offers
// the other's position. Where the location is taken by an argument (a
// format string passed by value, `Located`, a slice index) clang++ records
// that argument's column, and inside a macro the end of its invocation.
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"

// Only declared: the formatting engine includes this header, so the
// formatting members below are defined with the engine.
namespace vesh::result {
template <class T, class E>
class Result;
}  // namespace vesh::result
namespace vesh::fmt {
struct Error;
class Formatter;
using Result = result::Result<void, Error>;
}  // namespace vesh::fmt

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

  // "{file}:{line}:{col}", without the outer placeholder's options.
  VORN_EXPORT fmt::Result display(fmt::Formatter& f) const;
  // Location { file: "...", line: 1, col: 2 }
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

 private:
  constexpr Location(str file, u32 line, u32 col) : file_(file), line_(line), col_(col) {}

  str file_;
  u32 line_;
  u32 col_;

  friend struct LocationFields;
};

}  // namespace vesh::panic
