// A unit of .debug_info: its header, the bases that its indexed forms are
// relative to, and the values of its attributes.
//
//   UnitHeader h;
//   u64 next;
//   if (parse_unit_header(sections.debug_info, offset, h, next)) ...
//   AttrValue v;
//   if (read_value(r, h, spec.form, spec.implicit_const, v)) ...
//   Bytes name;
//   if (unit_string(sections, bases, v, name)) ...
#pragma once

#include "constants.hpp"
#include "reader.hpp"
#include "sections.hpp"

namespace nusk::backtrace_vn::symbolize::dwarf {

struct UnitHeader {
  // Where the unit starts in .debug_info, where its first entry starts and
  // where it ends.
  u64 offset = 0;
  u64 entries = 0;
  u64 end = 0;
  u16 version = 0;
  u8 unit_type = 0;
  u8 address_size = 8;
  bool dwarf64 = false;
  u64 abbrev_offset = 0;
};

// Reads the header of the unit at `offset`. `next` is where the next unit
// starts whenever the length field could be read (so a unit of an unknown
// kind is skipped); false when this unit cannot be used.
bool parse_unit_header(Bytes debug_info, u64 offset, UnitHeader& out, u64& next);

// The bases of a unit's indexed forms, from its root entry.
struct UnitBases {
  u64 str_offsets_base = 0;
  u64 addr_base = 0;
  u64 rnglists_base = 0;
  // The base address of range lists: the unit's DW_AT_low_pc.
  u64 base_address = 0;
};

enum class ValueKind : u8 {
  None,
  Constant,
  Signed,
  Address,
  AddressIndex,
  String,
  StrOffset,
  LineStrOffset,
  StrIndex,
  // An entry of the same unit, by offset from the unit's start.
  UnitRef,
  // An entry anywhere in .debug_info, by section offset.
  InfoRef,
  SecOffset,
  RangeListIndex,
  Flag,
  Other,
};

struct AttrValue {
  ValueKind kind = ValueKind::None;
  u64 value = 0;
  Bytes bytes;
};

// Reads one attribute value stored in `form`; false when the form is
// unknown or the bytes end.
bool read_value(Reader& r, const UnitHeader& unit, u16 form, i64 implicit_const, AttrValue& out);
// Steps over a value, faster than reading it.
bool skip_value(Reader& r, const UnitHeader& unit, u16 form);

// The text of a string-valued attribute.
bool unit_string(const Sections& sections, const UnitHeader& unit, const UnitBases& bases, const AttrValue& value,
                 Bytes& out);
// The address of an address-valued attribute.
bool unit_address(const Sections& sections, const UnitHeader& unit, const UnitBases& bases, const AttrValue& value,
                  u64& out);
// The unsigned value of a constant attribute.
inline bool unit_constant(const AttrValue& value, u64& out) {
  if (value.kind != ValueKind::Constant && value.kind != ValueKind::Signed) return false;
  out = value.value;
  return true;
}
// The .debug_info offset of a reference attribute.
inline bool unit_reference(const UnitHeader& unit, const AttrValue& value, u64& out) {
  if (value.kind == ValueKind::UnitRef) {
    out = unit.offset + value.value;
    return out >= unit.offset;
  }
  if (value.kind == ValueKind::InfoRef) {
    out = value.value;
    return true;
  }
  return false;
}

// Calls `each(begin, end)` for every address range of an entry with
// DW_AT_ranges `value`. False when the list is malformed (the ranges before
// the fault were given).
template <class F>
bool for_each_range(const Sections& sections, const UnitHeader& unit, const UnitBases& bases, const AttrValue& value,
                    F&& each);

// Where a DW_AT_ranges value leads: the list's offset in .debug_ranges
// (`v5` false) or .debug_rnglists (`v5` true).
bool range_list_offset(const Sections& sections, const UnitHeader& unit, const UnitBases& bases,
                       const AttrValue& value, u64& offset, bool& v5);
// Reads one address of a .debug_addr table.
bool indexed_address(const Sections& sections, const UnitHeader& unit, const UnitBases& bases, u64 index, u64& out);

template <class F>
bool for_each_range(const Sections& sections, const UnitHeader& unit, const UnitBases& bases, const AttrValue& value,
                    F&& each) {
  u64 offset = 0;
  bool v5 = false;
  if (!range_list_offset(sections, unit, bases, value, offset, v5)) return false;
  const u8 size = unit.address_size;
  const u64 max_address = size >= 8 ? ~u64{0} : (u64{1} << (8 * size)) - 1;
  u64 base = bases.base_address;
  if (!v5) {
    if (offset >= sections.debug_ranges.len()) return false;
    Reader r(bytes_from(sections.debug_ranges, offset));
    while (!r.is_empty()) {
      const u64 begin = r.fixed(size);
      const u64 end = r.fixed(size);
      if (r.failed()) return false;
      if (begin == 0 && end == 0) return true;
      if (begin == max_address) {
        base = end;
        continue;
      }
      each(base + begin, base + end);
    }
    return false;
  }
  if (offset >= sections.debug_rnglists.len()) return false;
  Reader r(bytes_from(sections.debug_rnglists, offset));
  while (!r.is_empty()) {
    const u8 kind = r.u8_();
    u64 begin = 0, end = 0;
    switch (kind) {
      case rle::END_OF_LIST:
        return !r.failed();
      case rle::BASE_ADDRESSX:
        if (!indexed_address(sections, unit, bases, r.uleb(), base)) return false;
        continue;
      case rle::STARTX_ENDX:
        if (!indexed_address(sections, unit, bases, r.uleb(), begin)) return false;
        if (!indexed_address(sections, unit, bases, r.uleb(), end)) return false;
        break;
      case rle::STARTX_LENGTH:
        if (!indexed_address(sections, unit, bases, r.uleb(), begin)) return false;
        end = begin + r.uleb();
        break;
      case rle::OFFSET_PAIR:
        begin = base + r.uleb();
        end = base + r.uleb();
        break;
      case rle::BASE_ADDRESS:
        base = r.fixed(size);
        continue;
      case rle::START_END:
        begin = r.fixed(size);
        end = r.fixed(size);
        break;
      case rle::START_LENGTH:
        begin = r.fixed(size);
        end = begin + r.uleb();
        break;
      default:
        return false;
    }
    if (r.failed()) return false;
    each(begin, end);
  }
  return false;
}

}  // namespace nusk::backtrace_vn::symbolize::dwarf
