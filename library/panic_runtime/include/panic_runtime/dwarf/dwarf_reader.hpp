// `DwarfReader`: a forward cursor over DWARF-encoded bytes (fixed-width
// little-endian values, ULEB128, SLEB128), as found in exception tables.
//
//   panic_runtime::dwarf::DwarfReader r(bytes);
//   vesh::u64 len = r.read_uleb128();
//   vesh::u32 word = r.read<vesh::u32>();
//
// The bytes come from the compiler (or from whoever built the table), so the
// cursor trusts them and checks no end: callers know how far a table goes.
#pragma once

#include <bit>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace panic_runtime::dwarf {

class DwarfReader {
 public:
  explicit constexpr DwarfReader(const vesh::u8* ptr) : ptr_(ptr) {}

  const vesh::u8* ptr() const { return ptr_; }

  // A fixed-width value; exception tables do not align their fields.
  template <class T>
  T read() {
    T value;
    __builtin_memcpy(&value, ptr_, sizeof value);
    ptr_ += sizeof value;
    return value;
  }

  // Bits beyond the 64th are dropped: shifting a group past them would not
  // be defined, and no valid table carries such a value.
  vesh::u64 read_uleb128() {
    vesh::u64 result = 0;
    unsigned shift = 0;
    vesh::u8 byte;
    do {
      byte = *ptr_++;
      if (shift < 64) result |= vesh::u64(byte & 0x7F) << shift;
      shift += 7;
    } while (byte & 0x80);
    return result;
  }

  vesh::i64 read_sleb128() {
    vesh::u64 result = 0;
    unsigned shift = 0;
    vesh::u8 byte;
    do {
      byte = *ptr_++;
      if (shift < 64) result |= vesh::u64(byte & 0x7F) << shift;
      shift += 7;
    } while (byte & 0x80);
    if (shift < 64 && (byte & 0x40)) result |= ~vesh::u64{0} << shift;
    return std::bit_cast<vesh::i64>(result);
  }

  // Moves the cursor up to the next address that is a multiple of `align`
  // (a power of two).
  void align_to(vesh::usize align) {
    vesh::usize addr = reinterpret_cast<vesh::usize>(ptr_);
    ptr_ += ((addr + align - 1) & ~(align - 1)) - addr;
  }

 private:
  const vesh::u8* ptr_;
};

}  // namespace panic_runtime::dwarf
