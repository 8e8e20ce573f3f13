// Symbol names: their text, their demangled form and how they are shown.

#include "demangle/cpp.hpp"
#include "nusk/backtrace_vn/symbolize.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/str_/lossy.hpp"

namespace nusk::backtrace_vn::symbolize {

// Bytes that are not UTF-8 return before text_ and demangled_ are assigned. Otherwise try_demangle
// has the first say, and the C++ form is tried only when that fails. A name neither accepts keeps
// its text without a demangled form.
SymbolName::SymbolName(vesh::Slice<const vesh::u8> bytes) : bytes_(bytes) {
  auto text = vesh::str_::from_utf8(bytes);
  if (text.is_err()) return;
  text_ = *text;
  auto vorn = demangle::try_demangle(*text);
  if (vorn.is_ok())
    demangled_ = *vorn;
  else if (demangle::cpp::is_cpp_name(*text))
    demangled_ = demangle::demangle(*text, demangle::Options{.cpp = true});
}

// Falls back to the raw bytes rather than text_, so a name that is not UTF-8 can still be shown,
// if lossily.
vesh::fmt::Result SymbolName::display(vesh::fmt::Formatter& f) const {
  if (demangled_.is_some()) return demangled_->display(f);
  return vesh::str_::lossy::Utf8Lossy::from_bytes(bytes_).display(f);
}

vesh::fmt::Result SymbolName::debug(vesh::fmt::Formatter& f) const {
  if (demangled_.is_some()) return demangled_->debug(f);
  return vesh::str_::lossy::Utf8Lossy::from_bytes(bytes_).debug(f);
}

vesh::fmt::Result Symbol::debug(vesh::fmt::Formatter& f) const {
  auto d = f.debug_struct("Symbol");
  vesh::Option<SymbolName> n = name();
  // Parts that are unknown are left out of the output instead of being printed as empty.
  if (n.is_some()) d.field("name", *n);
  vesh::Option<void*> a = addr();
  if (a.is_some()) {
    const void* p = *a;
    d.field("addr", vesh::fmt::argument<vesh::fmt::Pointer>(p));
  }
  vesh::Option<vesh::u32> l = lineno();
  if (l.is_some()) d.field("lineno", *l);
  return d.finish();
}

}  // namespace nusk::backtrace_vn::symbolize
