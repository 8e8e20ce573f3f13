#include "demangle/cpp.hpp"

#include "ascii.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>

namespace demangle::cpp {

using vesh::str;
using vesh::usize;

bool is_cpp_name(str name) { return name.len() >= 2 && name.data()[0] == '_' && name.data()[1] == 'Z'; }

vesh::fmt::Result write(vesh::fmt::Formatter& f, str name) {
  // The runtime copies pieces of the name into its text by byte counts,
  // which could split a multi-byte character; its text stays ASCII, and so
  // valid text, only when the name is ASCII.
  if (!detail::is_ascii(name)) return f.write_str(name);
  // The C++ runtime wants a terminated string; names are short as a rule.
  char local[256];
  char* input = local;
  if (name.len() >= sizeof local) {
    input = static_cast<char*>(std::malloc(name.len() + 1));
    if (input == nullptr) return f.write_str(name);
  }
  std::memcpy(input, name.data(), name.len());
  input[name.len()] = '\0';
  int status = 0;
  char* out = abi::__cxa_demangle(input, nullptr, nullptr, &status);
  if (input != local) std::free(input);
  if (status != 0 || out == nullptr) return f.write_str(name);
  vesh::fmt::Result r = f.write_str(str(out, std::strlen(out)));
  std::free(out);
  return r;
}

}  // namespace demangle::cpp
