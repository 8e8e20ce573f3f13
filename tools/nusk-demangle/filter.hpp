// The text filter of nusk-demangle: copies text and rewrites every mangled
// name in it.
//
//   nusk_demangle::Filter filter({.cpp = true, .no_hash = false});
//   std::string out;
//   filter.feed("at _ZN3foo3barE (x)\n", out, true);   // "at foo::bar (x)\n"
//
// A name is a run of the characters of mangled names (letters, digits, "_",
// "$" and ".") that starts with "_ZN", "__ZN", "_R" or "__R", and, for C++
// names, "_Z". Names in neither mangling, and everything else, are copied
// unchanged, byte for byte (the text need not be UTF-8).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nusk_demangle {

struct Options {
  // Also C++ (Itanium) names, through the C++ runtime.
  bool cpp = false;
  // The short form: no hashes, disambiguators or constant types.
  bool no_hash = false;
};

class Filter {
 public:
  explicit Filter(Options options) : options_(options) {}

  // Appends the filtered form of `text` to `out`. A name may continue in
  // the next piece: unless `last`, a trailing run of name characters is
  // held back until more text or the end shows where it stops.
  void feed(std::string_view text, std::string& out, bool last);

  // Appends the demangled form of one name (or the name itself).
  void write_name(std::string_view name, std::string& out) const;

 private:
  Options options_;
  std::string pending_;
};

}  // namespace nusk_demangle
