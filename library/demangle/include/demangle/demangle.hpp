// Symbol demangling: turns the linker names of Vorn code back into readable
// paths, for backtraces.
//
//   #include "demangle/demangle.hpp"
//   auto d = demangle::demangle("_ZN4core3fmt5write17h0123456789abcdefE");
//   vesh::fmt::write(sink, "{}"_f, d);    // "core::fmt::write::h0123456789abcdef"
//   vesh::fmt::write(sink, "{:#}"_f, d);  // "core::fmt::write": the hash is dropped
//   demangle::demangle("main");           // shown unchanged
//   demangle::try_demangle("main");       // Err(TryDemangleError)
//
// Two manglings are recognised: the legacy one (`_ZN` ... `E`, see
// demangle/legacy.hpp) and version 0 (`_R`, see demangle/v0.hpp). A
// ".llvm.<hex>" suffix that the compiler adds is cut off first; any other
// suffix made of ASCII graphic characters and starting with "." (".cold",
// ".constprop.0") is written after the demangled name. The alternate flag
// ("{:#}") drops legacy hashes, version-0 root disambiguators and constant
// types.
//
// Nothing here allocates, and the text is written straight into the
// formatter as it is parsed, so a name can be shown from inside a panic.
// Corrupt or hostile names cannot exhaust the stack or loop: see
// demangle/v0.hpp for the bounds.
//
// C++ names. Programs of this library are C++ programs, whose own symbols
// use the Itanium mangling (`_Z...`), which neither scheme above covers.
// `demangle(name, {.cpp = true})` shows such a name through the C++
// runtime's demangler when both schemes refuse it; that one path allocates
// (the C++ runtime's demangler works on the heap):
//
//   demangle::demangle("_ZNSt6vectorIiSaIiEE9push_backERKi", {.cpp = true})
//   // "std::vector<int, std::allocator<int> >::push_back(int const&)"
#pragma once

#include "demangle/legacy.hpp"
#include "demangle/v0.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/result.hpp"
#include "vesh/str.hpp"

namespace demangle {

// Which mangling a name was recognised as.
enum class Form : vesh::u8 { None, Legacy, V0, Cpp };

// Choices beyond the two Vorn manglings.
struct Options {
  // Show `_Z` names that neither Vorn scheme accepts as C++ names.
  bool cpp = false;
};

class VORN_EXPORT Demangle {
 public:
  // The name as given, less a compiler-added ".llvm." suffix.
  vesh::str as_str() const { return source_text_; }
  Form form() const { return form_; }
  // Text that followed the mangled name and is written after it.
  vesh::str trailing() const { return trailing_; }

  // The readable name; the alternate flag selects the short form. A name
  // that was not recognised is written unchanged.
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return display(f); }

 private:
  friend VORN_EXPORT Demangle demangle(vesh::str text, Options options);

  Form form_ = Form::None;
  vesh::str source_text_;
  vesh::str trailing_;
  legacy::Demangle legacy_;
  v0::Demangle v0_;
};

// The error of `try_demangle`: the name is in neither Vorn mangling.
struct VORN_EXPORT TryDemangleError {
  // "TryDemangleError { _priv: () }".
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  friend constexpr bool operator==(TryDemangleError, TryDemangleError) { return true; }
};

// Recognises `text`; never fails: a name in no known mangling is shown as it
// is.
VORN_EXPORT Demangle demangle(vesh::str text, Options options);
inline Demangle demangle(vesh::str text) { return demangle(text, Options{}); }

// The same, but a name in neither Vorn mangling is an error.
VORN_EXPORT vesh::Result<Demangle, TryDemangleError> try_demangle(vesh::str text);

}  // namespace demangle
