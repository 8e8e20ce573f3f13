// One abbreviation table of .debug_abbrev: for each code, the tag of the
// entries that use it, whether they have children, and their attributes
// with the forms they are stored in.
//
//   Abbreviations table;
//   if (!table.parse(sections.debug_abbrev, unit.abbrev_offset)) ...
//   const Abbrev* a = table.find(code);   // null for an unknown code
//   for (const AttrSpec& spec : table.specs(*a)) ...
#pragma once

#include "pilv/vec.hpp"
#include "reader.hpp"

namespace nusk::backtrace_vn::symbolize::dwarf {

struct AttrSpec {
  u16 name;
  u16 form;
  // The value of a DW_FORM_implicit_const attribute, which the entry does not store.
  i64 implicit_const;
};

struct Abbrev {
  u64 code;
  u16 tag;
  bool has_children;
  u32 first_spec;
  u32 spec_count;
  // The bytes its attributes take in a unit of the common format (32-bit
  // offsets, 8-byte addresses, version 3 or later) when none of them varies
  // in size, so a walk steps over the entry at once; VARIABLE_SIZE otherwise.
  u32 fixed_size;
};

inline constexpr u32 VARIABLE_SIZE = 0xffffffffu;

// Whether a unit has the format that `Abbrev::fixed_size` assumes.
inline bool common_format(bool dwarf64, u8 address_size, u16 version) {
  return !dwarf64 && address_size == 8 && version >= 3;
}

class Abbreviations {
 public:
  // Reads the table at `offset`. False when it is malformed; the
  // abbreviations before the fault stay usable.
  bool parse(Bytes debug_abbrev, u64 offset);

  const Abbrev* find(u64 code) const;
  vesh::Slice<const AttrSpec> specs(const Abbrev& abbrev) const {
    return vesh::Slice<const AttrSpec>(specs_.as_ptr() + abbrev.first_spec, abbrev.spec_count);
  }
  u64 offset() const { return offset_; }

 private:
  u64 offset_ = 0;
  // Sorted by code; `dense_` when the codes are 1, 2, 3, ... as compilers
  // write them, so a code is its own index.
  pilv::Vec<Abbrev> abbrevs_;
  pilv::Vec<AttrSpec> specs_;
  bool dense_ = true;
};

}  // namespace nusk::backtrace_vn::symbolize::dwarf
