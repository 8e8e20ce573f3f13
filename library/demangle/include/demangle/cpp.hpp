// C++ names (the Itanium mangling, `_Z...`), shown through the C++
// runtime's demangler. `demangle(name, {.cpp = true})` comes here for
// names that neither Vorn scheme accepts.
//
//   demangle::cpp::is_cpp_name("_Z3foov");   // true
//   demangle::cpp::write(f, "_Z3foov");      // writes "foo()"
//
// Unlike the rest of the demangler this allocates: the C++ runtime's
// demangler builds its text on the C heap.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/str.hpp"

namespace demangle::cpp {

// Whether `name` carries the Itanium prefix "_Z".
VORN_EXPORT bool is_cpp_name(vesh::str name);

// Writes the demangled form of `name`, or `name` unchanged when the C++
// runtime cannot demangle it.
VORN_EXPORT vesh::fmt::Result write(vesh::fmt::Formatter& f, vesh::str name);

}  // namespace demangle::cpp
