// The demangler on arbitrary names: recognition and display never crash or
// hang, the output is bounded, both forms agree with recognition, and
// displaying is repeatable.
#include <cstdlib>
#include <string>

#include "demangle/demangle.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/str.hpp"

using namespace vesh::literals;

namespace {

// Counts what is written and keeps nothing past the bound, so a runaway
// display shows as too much output instead of running out of memory.
struct BoundedSink {
  std::string text;
  std::size_t total = 0;
  vesh::fmt::Result write_str(vesh::str s) {
    total += s.len();
    if (text.size() < (1 << 20)) text.append(s.data(), s.len());
    return vesh::Ok();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  auto text = vesh::str_::from_utf8(vesh::Slice<const vesh::u8>(data, size));
  if (text.is_err()) return 0;
  vesh::str name = text.unwrap();
  auto d = demangle::demangle(name);
  if (demangle::try_demangle(name).is_ok() != (d.form() != demangle::Form::None)) std::abort();
  BoundedSink plain, alternate, again;
  (void)vesh::fmt::write(plain, "{}"_f, d);
  (void)vesh::fmt::write(alternate, "{:#}"_f, d);
  (void)vesh::fmt::write(again, "{}"_f, d);
  if (plain.text != again.text) std::abort();
  // Each back-reference followed shows at most the whole name again, and
  // each byte of it a bounded number of bytes: a few dozen, or a binder's
  // lifetimes, 8 bytes each at most.
  using demangle::v0::Printer;
  std::size_t bound = (Printer::MAX_BACKREFS + 1) * (size + 1) * (32 + 8 * std::size_t{Printer::MAX_BOUND_LIFETIMES});
  if (plain.total > bound || alternate.total > bound) std::abort();
  if (d.form() == demangle::Form::None && plain.text != std::string(d.as_str().data(), d.as_str().len()))
    std::abort();
  return 0;
}
