// Text of outside origin formatted with width and precision: arbitrary
// bytes must give UTF-8 output whose length in characters is what padding
// promises, and Debug must give UTF-8 too. The first two bytes choose the
// width and the precision; the rest is the text.
#include <cstdlib>
#include <string>

#include "vesh/fmt/traits.hpp"
#include "vesh/str.hpp"

namespace {

struct Sink {
  std::string text;
  vesh::fmt::Result write_str(vesh::str s) {
    text.append(s.data(), s.len());
    return vesh::Ok();
  }
};

bool is_utf8(const std::string& s) {
  return vesh::str_::from_utf8(vesh::Slice<const vesh::u8>(reinterpret_cast<const vesh::u8*>(s.data()), s.size()))
      .is_ok();
}

vesh::usize chars(const std::string& s) {
  vesh::usize n = 0;
  for (unsigned char b : s)
    if ((b & 0xC0) != 0x80) ++n;
  return n;
}

std::string display(vesh::Slice<const vesh::u8> bytes, vesh::Option<vesh::usize> width,
                    vesh::Option<vesh::usize> precision) {
  Sink sink;
  vesh::fmt::Formatter f{vesh::fmt::WriteRef(sink)};
  f.set_width(width);
  f.set_precision(precision);
  if (f.pad_lossy(bytes).is_err()) std::abort();
  return sink.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  if (size < 2) return 0;
  vesh::usize width = data[0] % 24;
  vesh::usize precision = data[1] % 24;
  vesh::Slice<const vesh::u8> bytes(data + 2, size - 2);

  std::string plain = display(bytes, vesh::None, vesh::None);
  if (!is_utf8(plain)) std::abort();
  vesh::usize n = chars(plain);

  std::string padded = display(bytes, width, vesh::None);
  if (!is_utf8(padded) || chars(padded) != (n > width ? n : width)) std::abort();
  std::string cut = display(bytes, vesh::None, precision);
  if (!is_utf8(cut) || chars(cut) != (n < precision ? n : precision)) std::abort();
  // The cut text is a prefix of the whole.
  if (plain.compare(0, cut.size(), cut) != 0) std::abort();

  Sink debug;
  vesh::fmt::Formatter f{vesh::fmt::WriteRef(debug)};
  if (vesh::fmt::debug_lossy(bytes, f).is_err() || !is_utf8(debug.text)) std::abort();
  return 0;
}
