// UTF-8 validation of arbitrary bytes: the valid prefix it reports must
// validate on its own, the error must lie inside the input, and a missing
// error length (an incomplete sequence) only happens at the end. The block
// validator of the AVX2 path must report exactly what the scalar path
// reports, in place and from another alignment.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vesh/arch/simd.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/str.hpp"

namespace {

using vesh::arch::SimdLevel;

vesh::Result<void, vesh::str_::Utf8Error> validate_on(SimdLevel level, const unsigned char* data, size_t size) {
  vesh::arch::limit_simd_level(level);
  return vesh::str_::validations::run_utf8_validation(vesh::Slice<const vesh::u8>(data, size));
}

void same_on_both_paths(const unsigned char* data, size_t size) {
  auto scalar = validate_on(SimdLevel::Sse2, data, size);
  auto wide = validate_on(SimdLevel::Avx2, data, size);
  if (scalar.is_ok() != wide.is_ok()) std::abort();
  if (scalar.is_err() && !(scalar.unwrap_err() == wide.unwrap_err())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  vesh::Slice<const vesh::u8> bytes(data, size);
  same_on_both_paths(data, size);
  // The vector blocks lie where the address says: try another start.
  static std::vector<unsigned char> copy;
  copy.assign(size + 64, 0);
  size_t shift = 1 + size % 63;
  std::memcpy(copy.data() + shift, data, size);
  same_on_both_paths(copy.data() + shift, size);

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
