// UTF-8 validation of arbitrary bytes: the valid prefix it reports must
// validate on its own, the error must lie inside the input, and a missing
// error length (an incomplete sequence) only happens at the end.
#include <cstdlib>

#include "vesh/fmt/traits.hpp"
#include "vesh/str.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  vesh::Slice<const vesh::u8> bytes(data, size);
  auto checked = vesh::str_::from_utf8(bytes);
  if (checked.is_ok()) {
    if (checked.unwrap().len() != size) std::abort();
    return 0;
  }
  auto error = checked.unwrap_err();
  vesh::usize good = error.valid_up_to();
  if (good >= size) std::abort();
  if (vesh::str_::from_utf8(vesh::Slice<const vesh::u8>(data, good)).is_err()) std::abort();
  auto len = error.error_len();
  if (len.is_some()) {
    if (*len < 1 || *len > 3 || good + *len > size) std::abort();
  } else if (size - good > 3) {
    std::abort();
  }
  return 0;
}
