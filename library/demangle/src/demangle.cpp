#include "demangle/demangle.hpp"

#include "demangle/cpp.hpp"

#include "ascii.hpp"
#include "legacy_parse.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/slice/memchr.hpp"

namespace demangle {

using vesh::str;
using vesh::u8;
using vesh::usize;
namespace fmt = vesh::fmt;

namespace {

str sub(str s, usize begin, usize end) { return str(s.data() + begin, end - begin); }

// The text without the ".llvm.<hash>" suffix that link-time optimisation
// appends to local symbols (a hash of upper-case hexadecimal digits and
// "@"), whether any "." is left in it and whether it is ASCII.
struct Source {
  str text;
  bool has_dot;
  bool ascii;
};

Source without_llvm_suffix(str text) {
  detail::Scan scan = detail::scan(text);
  const char* s = text.data();
  usize n = text.len(), start = scan.first_dot;
  if (start == n) return {text, false, scan.ascii};
  for (;;) {
    if (start + 6 <= n && s[start + 1] == 'l' && s[start + 2] == 'l' && s[start + 3] == 'v' && s[start + 4] == 'm' &&
        s[start + 5] == '.')
      break;
    ++start;
    auto dot = vesh::slice::memchr::memchr('.', vesh::Slice<const u8>(text.as_ptr() + start, n - start));
    if (dot.is_none()) return {text, true, scan.ascii};
    start += *dot;
  }
  for (usize i = start + 6; i < text.len(); ++i) {
    u8 c = static_cast<u8>(text.data()[i]);
    if (!((c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == '@')) return {text, true, scan.ascii};
  }
  // The suffix is ASCII, so what is cut off leaves the answer as it was.
  return {sub(text, 0, start), scan.first_dot < start, scan.ascii};
}

// Text that may follow a mangled name: a "." and ASCII letters, digits and
// punctuation only (".cold", ".constprop.0", "@@Base").
bool is_symbol_suffix(str rest) {
  if (rest.is_empty() || rest.data()[0] != '.') return false;
  for (u8 c : rest)
    if (c < 33 || c > 126) return false;
  return true;
}

}  // namespace

Demangle demangle(str text, Options options) {
  Demangle d;
  Source source = without_llvm_suffix(text);
  d.source_text_ = source.text;
  // A legacy name is shown only when nothing follows its final "E" but a
  // suffix, which starts with "."; without any "." the name must end in
  // "E". Most C++ names (`_ZN3foo3barEv`) fail that at once, before the
  // elements are walked. (No name can be both legacy and version 0: their
  // prefixes differ in the first characters.)
  bool may_be_legacy = source.has_dot || (!d.source_text_.is_empty() &&
                                          d.source_text_.data()[d.source_text_.len() - 1] == 'E');
  str rest;
  vesh::Option<legacy::Parsed> legacy = vesh::None;
  if (may_be_legacy) {
    // Legacy names are ASCII; the scan has told.
    if (source.ascii) legacy = legacy::detail::parse(d.source_text_, true);
  }
  if (legacy.is_some()) {
    d.form_ = Form::Legacy;
    d.legacy_ = legacy->demangle;
    rest = legacy->rest;
  } else if (auto v0 = v0::demangle(d.source_text_); v0.is_some()) {
    d.form_ = Form::V0;
    d.v0_ = v0->demangle;
    rest = v0->rest;
  }
  if (!rest.is_empty()) {
    if (is_symbol_suffix(rest)) {
      d.trailing_ = rest;
    } else {
      d.form_ = Form::None;
    }
  }
  if (d.form_ == Form::None && options.cpp && cpp::is_cpp_name(d.source_text_)) d.form_ = Form::Cpp;
  return d;
}

vesh::Result<Demangle, TryDemangleError> try_demangle(str text) {
  Demangle d = demangle(text);
  if (d.form() == Form::None) return vesh::Err(TryDemangleError{});
  return vesh::Ok(d);
}

fmt::Result Demangle::display(fmt::Formatter& f) const {
  switch (form_) {
    case Form::None:
      VORN_TRY(f.write_str(source_text_));
      break;
    case Form::Legacy:
      VORN_TRY(legacy_.display(f));
      break;
    case Form::V0:
      VORN_TRY(v0_.display(f));
      break;
    case Form::Cpp:
      VORN_TRY(cpp::write(f, source_text_));
      break;
  }
  return f.write_str(trailing_);
}

fmt::Result TryDemangleError::debug(fmt::Formatter& f) const {
  return f.debug_struct("TryDemangleError").field("_priv", vesh::Unit{}).finish();
}

}  // namespace demangle
