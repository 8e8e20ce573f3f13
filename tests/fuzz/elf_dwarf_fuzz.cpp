// The ELF and DWARF readers on arbitrary bytes, as an object image in
// memory: parsing, the frames and symbols at addresses inside the seeds'
// code and at addresses the input itself names. Only crashes, hangs and
// sanitizer reports fail; answers may be anything.
#include <cstdint>
#include <cstring>
#include <vector>

#include "nusk/backtrace_vn/symbolize/mapping.hpp"

using nusk::backtrace_vn::symbolize::DebugFrame;
using nusk::backtrace_vn::symbolize::Mapping;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto mapping = Mapping::from_image(vesh::Slice<const vesh::u8>(data, size));
  if (mapping.is_none()) return 0;
  // The seeds' code lies from 0x4000b0 on.
  std::vector<vesh::u64> addresses = {0, 1, ~vesh::u64{0}};
  for (vesh::u64 a = 0x4000a0; a < 0x400140; a += 6) addresses.push_back(a);
  // The last bytes of the input, read as addresses, reach wherever the
  // fuzzer steers them.
  for (std::size_t at = size >= 64 ? size - 64 : 0; at + 8 <= size; at += 8) {
    vesh::u64 a;
    std::memcpy(&a, data + at, 8);
    addresses.push_back(a);
  }
  std::size_t total = 0;
  for (vesh::u64 a : addresses) {
    mapping->find_frames(a, [&](const DebugFrame& f) {
      if (f.function.is_some()) total += f.function->len();
      if (f.file.is_some()) total += f.file->len();
      total += f.line;
    });
    auto sym = mapping->search_symtab(a);
    if (sym.is_some()) total += sym->name.len();
  }
  return total == 0xdeadbeef ? 1 : 0;
}
