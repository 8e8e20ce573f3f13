#include "demangle/v0.hpp"

#include "../ascii.hpp"

namespace demangle::v0 {

using vesh::None;
using vesh::str;
using vesh::usize;
namespace fmt = vesh::fmt;

namespace {

str sub(str s, usize begin, usize end) { return str(s.data() + begin, end - begin); }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

vesh::Option<Parsed> demangle(str text) {
  usize prefix;
  const char* t = text.data();
  usize n = text.len();
  if (n > 2 && t[0] == '_' && t[1] == 'R') {
    prefix = 2;
  } else if (n > 1 && t[0] == 'R') {
    prefix = 1;
  } else if (n > 3 && t[0] == '_' && t[1] == '_' && t[2] == 'R') {
    prefix = 3;
  } else {
    return None;
  }
  str inner = sub(text, prefix, text.len());
  if (!is_upper(inner.data()[0]) || !detail::is_ascii(inner)) return None;
  Printer printer(Parser(inner), nullptr);
  printer.skip_path();
  // The path, then the instantiating library's path if one follows.
  if (printer.is_valid() && printer.parser().position() < inner.len() &&
      is_upper(inner.data()[printer.parser().position()]))
    printer.skip_path();
  // Nested past the bound: where the name ends cannot be known, and the
  // display cuts it at the same place.
  if (printer.reached_bound()) return Parsed{Demangle(inner), str()};
  if (!printer.is_valid()) return None;
  usize end = printer.parser().position();
  return Parsed{Demangle(sub(inner, 0, end)), sub(inner, end, inner.len())};
}

fmt::Result Demangle::display(fmt::Formatter& f) const {
  Printer printer(Parser(body_), &f);
  printer.print_path(true);
  return printer.result();
}

}  // namespace demangle::v0
