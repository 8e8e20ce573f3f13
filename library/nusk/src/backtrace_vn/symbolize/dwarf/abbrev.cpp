/*
 * Reads one DWARF abbreviation table and finds entries in it by code. parse() keeps the attribute
 * specs of all entries in one array, where each entry marks its own run by first index and count.
 * It then leaves the entries sorted and notes whether their codes run 1, 2, 3 and so on, and
 * find() relies on both, so parse() must have succeeded first.
 */
#include "abbrev.hpp"

#include "constants.hpp"
#include "vesh/slice/sort.hpp"

namespace nusk::backtrace_vn::symbolize::dwarf {

namespace {

// The size of a value in `form` in a unit of the common format, or
// VARIABLE_SIZE.
u32 form_size(u16 f) {
  // Section offsets take 4 bytes and addresses 8. The zero-size forms have their value in the
  // abbreviation itself, and forms whose length depends on the data fall to the default.
  switch (f) {
    case form::FLAG_PRESENT:
    case form::IMPLICIT_CONST:
      return 0;
    case form::DATA1:
    case form::REF1:
    case form::FLAG:
    case form::STRX1:
    case form::ADDRX1:
      return 1;
    case form::DATA2:
    case form::REF2:
    case form::STRX2:
    case form::ADDRX2:
      return 2;
    case form::STRX3:
    case form::ADDRX3:
      return 3;
    case form::DATA4:
    case form::REF4:
    case form::REF_SUP4:
    case form::STRX4:
    case form::ADDRX4:
    case form::STRP:
    case form::LINE_STRP:
    case form::SEC_OFFSET:
    case form::STRP_SUP:
    case form::REF_ADDR:
    case form::GNU_STRP_ALT:
    case form::GNU_REF_ALT:
      return 4;
    case form::DATA8:
    case form::REF8:
    case form::REF_SIG8:
    case form::REF_SUP8:
    case form::ADDR:
      return 8;
    case form::DATA16:
      return 16;
    default:
      return VARIABLE_SIZE;
  }
}

}  // namespace

bool Abbreviations::parse(Bytes debug_abbrev, u64 offset) {
  offset_ = offset;
  if (offset >= debug_abbrev.len()) return false;
  Reader r(bytes_from(debug_abbrev, offset));
  bool sorted = true;
  for (;;) {
    const u64 code = r.uleb();
    if (r.failed()) return false;
    if (code == 0) break;
    Abbrev abbrev{};
    abbrev.code = code;
    const u64 tag = r.uleb();
    abbrev.tag = tag > 0xffff ? 0 : static_cast<u16>(tag);
    abbrev.has_children = r.u8_() != 0;
    abbrev.first_spec = static_cast<u32>(specs_.len());
    for (;;) {
      const u64 name = r.uleb();
      const u64 form_code = r.uleb();
      if (r.failed()) return false;
      // Only a pair of zeros ends the list; a zero name with a nonzero form is kept as a spec.
      if (name == 0 && form_code == 0) break;
      AttrSpec spec{};
      // Attribute and form numbers above 16 bits exist in no DWARF version;
      // such an entry keeps its place as an unknown form, which stops the
      // parse of any entry that uses it.
      spec.name = name > 0xffff ? 0 : static_cast<u16>(name);
      spec.form = form_code > 0xffff ? 0 : static_cast<u16>(form_code);
      // The constant sits in the table right after its form and must be read here, or the next
      // pair would start in the wrong place. A failed read is caught by the next failed() check.
      if (spec.form == form::IMPLICIT_CONST) spec.implicit_const = r.sleb();
      specs_.push(spec);
      if (specs_.len() - abbrev.first_spec > 0xffff) return false;
    }
    abbrev.spec_count = static_cast<u32>(specs_.len() - abbrev.first_spec);
    abbrev.fixed_size = 0;
    // Adds up the sizes until one form is variable, which makes the whole entry variable. DATA1,
    // STRP and REF4 give 1 + 4 + 4 = 9.
    for (u32 i = 0; i < abbrev.spec_count && abbrev.fixed_size != VARIABLE_SIZE; ++i) {
      const u32 size = form_size(specs_.as_ptr()[abbrev.first_spec + i].form);
      abbrev.fixed_size = size == VARIABLE_SIZE ? VARIABLE_SIZE : abbrev.fixed_size + size;
    }
    // Equal codes also count as unsorted. A table already in rising order skips the sort.
    if (!abbrevs_.is_empty() && abbrevs_[abbrevs_.len() - 1].code >= code) sorted = false;
    abbrevs_.push(abbrev);
    if (abbrevs_.len() >= 0xffffffffu) return false;
  }
  if (!sorted)
    vesh::slice::sort_unstable_by(abbrevs_, [](const Abbrev& a, const Abbrev& b) { return a.code < b.code; });
  dense_ = true;
  for (usize i = 0; i < abbrevs_.len(); ++i)
    if (abbrevs_.as_ptr()[i].code != i + 1) {
      dense_ = false;
      break;
    }
  return true;
}

// Returns null for an unknown code. In a dense table code 3 is entry 2, and code 0 wraps to the
// largest u64, which fails the bound check.
const Abbrev* Abbreviations::find(u64 code) const {
  const Abbrev* all = abbrevs_.as_ptr();
  const usize n = abbrevs_.len();
  if (dense_) return code - 1 < n ? &all[code - 1] : nullptr;
  usize lo = 0, hi = n;
  while (lo < hi) {
    const usize mid = lo + (hi - lo) / 2;
    if (all[mid].code < code)
      lo = mid + 1;
    else
      hi = mid;
  }
  // `lo` is now the first entry whose code is not below the wanted one; it may be past the end or
  // hold a larger code.
  return lo < n && all[lo].code == code ? &all[lo] : nullptr;
}

}  // namespace nusk::backtrace_vn::symbolize::dwarf
