/*
 * Decodes unit headers and attribute values from .debug_info, then resolves the values that point
 * into other sections. The header comes first: its address size, offset width and version decide
 * how many bytes a value takes. Reading a value only tags it with a kind and keeps the raw number
 * or bytes. The resolvers later branch on that kind and look up strings, addresses or range lists.
 * Indexed kinds also need the unit's bases filled in beforehand, since table positions are counted
 * from them. No state is kept between calls: the position lives in the caller's Reader, and a
 * false return reports failure.
 */
#include "unit.hpp"

namespace nusk::backtrace_vn::symbolize::dwarf {

namespace {

// `base + index * size` inside `section`, with no arithmetic wrapping.
bool table_entry(Bytes section, u64 base, u64 index, u64 size, Reader& out) {
  // Checked first so that the subtraction below cannot wrap.
  if (base > section.len()) return false;
  const u64 room = section.len() - base;
  // Dividing instead of multiplying avoids overflow, and passing the test means the whole entry
  // fits. With a 20-byte section, base 8 and size 4, room is 12, so indexes 0 to 2 pass and 3 is
  // refused. The Reader handed out runs on to the end of the section, so the caller must read just
  // one entry.
  if (size == 0 || index >= room / size) return false;
  out = Reader(bytes_from(section, base + index * size));
  return true;
}

}  // namespace

// In the 32-bit format, a unit at 0x100 with length 0x4c has its contents from 0x104 and next at
// 0x150. A version 4 header takes 7 more bytes there, so entries is 0x10b. When false is returned
// after the version was read, out is partly filled and must not be used.
bool parse_unit_header(Bytes debug_info, u64 offset, UnitHeader& out, u64& next) {
  // Until a usable length is known, next is the section end, so a walk over the units stops there
  // instead of going on from a guessed place.
  next = debug_info.len();
  if (offset >= debug_info.len()) return false;
  Reader r(bytes_from(debug_info, offset));
  u64 length = r.u32_();
  bool dwarf64 = false;
  // This value is the escape for the 64-bit format: the real length follows in 8 bytes. The other
  // values from 0xfffffff0 up are reserved, so no length can be taken from them.
  if (length == 0xffffffffu) {
    dwarf64 = true;
    length = r.u64_();
  } else if (length >= 0xfffffff0u) {
    return false;
  }
  if (r.failed() || length > r.remaining()) return false;
  const u64 start = offset + r.position();
  next = start + length;
  // A second reader confined to this unit: a header cut short fails here instead of taking bytes
  // of the next unit.
  Reader h(r.bytes(length));
  out = UnitHeader{};
  out.offset = offset;
  out.end = next;
  out.dwarf64 = dwarf64;
  out.version = h.u16_();
  if (out.version < 2 || out.version > 5) return false;
  if (out.version >= 5) {
    out.unit_type = h.u8_();
    out.address_size = h.u8_();
    out.abbrev_offset = h.offset(dwarf64);
    // Skeleton and split units carry an 8-byte id, type units an 8-byte signature and an offset.
    // They are not kept, but must be stepped over for entries to land on the first entry.
    switch (out.unit_type) {
      case ut::COMPILE:
      case ut::PARTIAL:
        break;
      case ut::SKELETON:
      case ut::SPLIT_COMPILE:
        h.skip(8);
        break;
      case ut::TYPE:
      case ut::SPLIT_TYPE:
        h.skip(8);
        h.offset(dwarf64);
        break;
      default:
        return false;
    }
  } else {
    // Before version 5 the header has no unit type, and the abbreviation offset comes before the
    // address size, the reverse of the order above.
    out.unit_type = ut::COMPILE;
    out.abbrev_offset = h.offset(dwarf64);
    out.address_size = h.u8_();
  }
  // Later reads pass this size to Reader::fixed, which fails above 8 but for 0 would return 0
  // without consuming anything.
  if (h.failed() || out.address_size == 0 || out.address_size > 8) return false;
  out.entries = start + h.position();
  return true;
}

bool read_value(Reader& r, const UnitHeader& unit, u16 form_code, i64 implicit_const, AttrValue& out) {
  // An indirect form names the real one in the data; one level is all a
  // producer needs, a few guard against a chain in corrupt input.
  for (int hops = 0; hops < 4; ++hops) {
    // Only bytes is reset. Forms that yield a run of bytes leave value as it was, so callers must
    // go by kind before using either field.
    out.bytes = Bytes();
    switch (form_code) {
      case form::ADDR:
        out.kind = ValueKind::Address;
        out.value = r.fixed(unit.address_size);
        break;
      case form::BLOCK1:
        out.kind = ValueKind::Other;
        // The length is read first, then that many bytes. If the length itself is cut off it reads
        // as 0, and the failure is caught by the check after the switch.
        out.bytes = r.bytes(r.u8_());
        break;
      case form::BLOCK2:
        out.kind = ValueKind::Other;
        out.bytes = r.bytes(r.u16_());
        break;
      case form::BLOCK4:
        out.kind = ValueKind::Other;
        out.bytes = r.bytes(r.u32_());
        break;
      case form::BLOCK:
      case form::EXPRLOC:
        out.kind = ValueKind::Other;
        out.bytes = r.bytes(r.uleb());
        break;
      case form::DATA1:
        out.kind = ValueKind::Constant;
        out.value = r.u8_();
        break;
      case form::DATA2:
        out.kind = ValueKind::Constant;
        out.value = r.u16_();
        break;
      case form::DATA4:
        out.kind = ValueKind::Constant;
        out.value = r.u32_();
        break;
      case form::DATA8:
        out.kind = ValueKind::Constant;
        out.value = r.u64_();
        break;
      case form::DATA16:
        out.kind = ValueKind::Other;
        out.bytes = r.bytes(16);
        break;
      case form::UDATA:
        out.kind = ValueKind::Constant;
        out.value = r.uleb();
        break;
      case form::SDATA:
        out.kind = ValueKind::Signed;
        // The bit pattern is kept: a single byte 0x7f decodes to -1 and is stored as
        // 0xffffffffffffffff. The Signed kind tells callers to cast it back.
        out.value = static_cast<u64>(r.sleb());
        break;
      case form::IMPLICIT_CONST:
        out.kind = ValueKind::Signed;
        // Nothing is consumed from the entry; the number comes from the caller.
        out.value = static_cast<u64>(implicit_const);
        break;
      case form::STRING:
        out.kind = ValueKind::String;
        out.bytes = r.cstr();
        break;
      case form::FLAG:
        out.kind = ValueKind::Flag;
        out.value = r.u8_();
        break;
      case form::FLAG_PRESENT:
        out.kind = ValueKind::Flag;
        out.value = 1;
        break;
      case form::STRP:
        out.kind = ValueKind::StrOffset;
        out.value = r.offset(unit.dwarf64);
        break;
      case form::LINE_STRP:
        out.kind = ValueKind::LineStrOffset;
        out.value = r.offset(unit.dwarf64);
        break;
      case form::STRP_SUP:
      case form::GNU_STRP_ALT:
      case form::GNU_REF_ALT:
        // In a supplementary object file, which is not read.
        out.kind = ValueKind::Other;
        out.value = r.offset(unit.dwarf64);
        break;
      case form::REF_ADDR:
        out.kind = ValueKind::InfoRef;
        // Version 2 gave this form the size of an address; later versions give it the size of a
        // section offset.
        out.value = unit.version <= 2 ? r.fixed(unit.address_size) : r.offset(unit.dwarf64);
        break;
      case form::REF1:
        out.kind = ValueKind::UnitRef;
        out.value = r.u8_();
        break;
      case form::REF2:
        out.kind = ValueKind::UnitRef;
        out.value = r.u16_();
        break;
      case form::REF4:
        out.kind = ValueKind::UnitRef;
        out.value = r.u32_();
        break;
      case form::REF8:
        out.kind = ValueKind::UnitRef;
        out.value = r.u64_();
        break;
      case form::REF_UDATA:
        out.kind = ValueKind::UnitRef;
        out.value = r.uleb();
        break;
      case form::REF_SUP4:
        out.kind = ValueKind::Other;
        out.value = r.u32_();
        break;
      case form::REF_SUP8:
      case form::REF_SIG8:
        out.kind = ValueKind::Other;
        out.value = r.u64_();
        break;
      case form::SEC_OFFSET:
        out.kind = ValueKind::SecOffset;
        out.value = r.offset(unit.dwarf64);
        break;
      case form::STRX:
      case form::GNU_STR_INDEX:
        out.kind = ValueKind::StrIndex;
        out.value = r.uleb();
        break;
      case form::STRX1:
        out.kind = ValueKind::StrIndex;
        out.value = r.u8_();
        break;
      case form::STRX2:
        out.kind = ValueKind::StrIndex;
        out.value = r.u16_();
        break;
      case form::STRX3:
        out.kind = ValueKind::StrIndex;
        out.value = r.u24();
        break;
      case form::STRX4:
        out.kind = ValueKind::StrIndex;
        out.value = r.u32_();
        break;
      case form::ADDRX:
      case form::GNU_ADDR_INDEX:
        out.kind = ValueKind::AddressIndex;
        out.value = r.uleb();
        break;
      case form::ADDRX1:
        out.kind = ValueKind::AddressIndex;
        out.value = r.u8_();
        break;
      case form::ADDRX2:
        out.kind = ValueKind::AddressIndex;
        out.value = r.u16_();
        break;
      case form::ADDRX3:
        out.kind = ValueKind::AddressIndex;
        out.value = r.u24();
        break;
      case form::ADDRX4:
        out.kind = ValueKind::AddressIndex;
        out.value = r.u32_();
        break;
      case form::LOCLISTX:
        out.kind = ValueKind::Other;
        out.value = r.uleb();
        break;
      case form::RNGLISTX:
        out.kind = ValueKind::RangeListIndex;
        out.value = r.uleb();
        break;
      case form::INDIRECT: {
        const u64 next = r.uleb();
        // Without the range check the cast could turn an unknown form into a known one: 0x10008
        // would become 0x0008.
        if (r.failed() || next > 0xffff) return false;
        form_code = static_cast<u16>(next);
        continue;
      }
      default:
        return false;
    }
    return !r.failed();
  }
  // Reached when all four passes met an indirect form; at most three may come before the real one.
  return false;
}

// Must consume exactly as many bytes as read_value does for the same form, or every later
// attribute of the entry is read from the wrong place.
bool skip_value(Reader& r, const UnitHeader& unit, u16 form_code) {
  switch (form_code) {
    case form::FLAG_PRESENT:
    case form::IMPLICIT_CONST:
      return true;
    case form::DATA1:
    case form::REF1:
    case form::FLAG:
    case form::STRX1:
    case form::ADDRX1:
      r.skip(1);
      break;
    case form::DATA2:
    case form::REF2:
    case form::STRX2:
    case form::ADDRX2:
      r.skip(2);
      break;
    case form::STRX3:
    case form::ADDRX3:
      r.skip(3);
      break;
    case form::DATA4:
    case form::REF4:
    case form::REF_SUP4:
    case form::STRX4:
    case form::ADDRX4:
      r.skip(4);
      break;
    case form::DATA8:
    case form::REF8:
    case form::REF_SIG8:
    case form::REF_SUP8:
      r.skip(8);
      break;
    case form::DATA16:
      r.skip(16);
      break;
    case form::ADDR:
      r.skip(unit.address_size);
      break;
    case form::STRP:
    case form::LINE_STRP:
    case form::SEC_OFFSET:
    case form::STRP_SUP:
    case form::GNU_STRP_ALT:
    case form::GNU_REF_ALT:
      r.skip(unit.dwarf64 ? 8 : 4);
      break;
    case form::REF_ADDR:
      r.skip(unit.version <= 2 ? unit.address_size : (unit.dwarf64 ? 8 : 4));
      break;
    case form::UDATA:
    case form::SDATA:
    case form::REF_UDATA:
    case form::STRX:
    case form::ADDRX:
    case form::GNU_STR_INDEX:
    case form::GNU_ADDR_INDEX:
    case form::LOCLISTX:
    case form::RNGLISTX:
      // Serves signed numbers too: both encodings end at the first byte whose high bit is clear,
      // so the length is the same.
      r.uleb();
      break;
    default: {
      AttrValue ignored;
      // Strings, blocks and indirect forms have no fixed size and are read in full. An unknown
      // form fails here, since its length cannot be known.
      return read_value(r, unit, form_code, 0, ignored);
    }
  }
  return !r.failed();
}

bool unit_string(const Sections& sections, const UnitHeader& unit, const UnitBases& bases, const AttrValue& value,
                 Bytes& out) {
  switch (value.kind) {
    case ValueKind::String:
      out = value.bytes;
      return true;
    case ValueKind::StrOffset:
      return string_at(sections.debug_str, value.value, out);
    case ValueKind::LineStrOffset:
      return string_at(sections.debug_line_str, value.value, out);
    case ValueKind::StrIndex: {
      const u64 size = unit.dwarf64 ? 8 : 4;
      Reader r;
      // Two lookups: the index picks an offset in .debug_str_offsets, and that offset leads to the
      // text in .debug_str. With 4-byte offsets and base 8, index 3 reads the offset at byte 20.
      if (!table_entry(sections.debug_str_offsets, bases.str_offsets_base, value.value, size, r)) return false;
      const u64 offset = r.offset(unit.dwarf64);
      return !r.failed() && string_at(sections.debug_str, offset, out);
    }
    default:
      return false;
  }
}

bool indexed_address(const Sections& sections, const UnitHeader& unit, const UnitBases& bases, u64 index, u64& out) {
  Reader r;
  if (!table_entry(sections.debug_addr, bases.addr_base, index, unit.address_size, r)) return false;
  out = r.fixed(unit.address_size);
  return !r.failed();
}

bool unit_address(const Sections& sections, const UnitHeader& unit, const UnitBases& bases, const AttrValue& value,
                  u64& out) {
  if (value.kind == ValueKind::Address) {
    out = value.value;
    return true;
  }
  // Other kinds are refused, among them a constant, which DW_AT_high_pc may use for a length
  // instead of an address.
  if (value.kind == ValueKind::AddressIndex) return indexed_address(sections, unit, bases, value.value, out);
  return false;
}

bool range_list_offset(const Sections& sections, const UnitHeader& unit, const UnitBases& bases,
                       const AttrValue& value, u64& offset, bool& v5) {
  switch (value.kind) {
    case ValueKind::SecOffset:
    // Older producers store section offsets as plain 4- or 8-byte data, so a constant is accepted
    // as an offset.
    case ValueKind::Constant:
      v5 = unit.version >= 5;
      offset = value.value;
      return true;
    case ValueKind::RangeListIndex: {
      v5 = true;
      const u64 size = unit.dwarf64 ? 8 : 4;
      Reader r;
      if (!table_entry(sections.debug_rnglists, bases.rnglists_base, value.value, size, r)) return false;
      const u64 relative = r.offset(unit.dwarf64);
      if (r.failed()) return false;
      // Table entries are relative to the base, not to the section: base 12 and an entry of 0x20
      // give 0x2c. A sum that wrapped is smaller than either addend, which the return below tests.
      // Whether the offset lies inside the section is left to the caller, as for_each_range
      // checks.
      offset = bases.rnglists_base + relative;
      return offset >= relative;
    }
    default:
      return false;
  }
}

}  // namespace nusk::backtrace_vn::symbolize::dwarf
