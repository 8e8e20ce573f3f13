/*
 * Turns an address into function and line frames in two stages. Construction walks the unit
 * headers, reads the root entries and builds a sorted list of address ranges that point at units
 * by index. A lookup searches that list, has the unit it lands on parse its functions and lines
 * once, and pairs the line row with the chain of inlined calls. Names are found last, by following
 * links between entries, possibly across units, and are kept in the function nodes. Lookups
 * therefore change the context, even though they only answer questions.
 */
#include "context.hpp"

#include <utility>

#include "constants.hpp"
#include "search.hpp"
#include "vesh/slice/sort.hpp"

namespace nusk::backtrace_vn::symbolize::dwarf {

namespace {

// Declaration and abstract-origin links form short chains (a concrete
// copy, its abstract instance, the declaration); a longer one is a cycle.
constexpr int MAX_NAME_HOPS = 16;

// Drops empty and reversed ranges, and those that begin at 0 or at one of the two highest
// addresses, which linkers use to mark discarded code.
bool usable_range(u64 begin, u64 end) { return begin != 0 && begin < end && begin < ~u64{1}; }

}  // namespace

Context::Context(const Sections& sections) : sections_(sections) {
  u64 offset = 0;
  while (offset < sections_.debug_info.len()) {
    UnitHeader header;
    // Stays 0 if the header gives no next offset, and the check for progress below then ends the
    // walk instead of looping on the same unit.
    u64 next = 0;
    const bool usable = parse_unit_header(sections_.debug_info, offset, header, next);
    // A unit of another type is passed over, but the walk goes on behind it. Units are added in
    // rising offset order, which unit_at depends on.
    if (usable && (header.unit_type == ut::COMPILE || header.unit_type == ut::PARTIAL)) add_unit(header);
    if (next <= offset) break;
    offset = next;
  }
  vesh::slice::sort_unstable_by(ranges_, [](const UnitRange& a, const UnitRange& b) { return a.begin < b.begin; });
  // A running maximum over the sorted ranges. With [0x100, 0x900) and [0x200, 0x300) both get
  // 0x900, so a search for 0x500 that starts at the second range knows to step back to the first.
  u64 max_end = 0;
  for (UnitRange& r : ranges_) {
    if (r.end > max_end) max_end = r.end;
    r.max_end = max_end;
    range_begins_.push(r.begin);
  }
}

// Returns without storing anything when the abbreviations or the root entry cannot be read, so a
// stored unit has a valid table index and a readable root.
void Context::add_unit(const UnitHeader& header) {
  if (units_.len() >= 0xffffffffu) return;
  // Units of one object often share an abbreviation table.
  u32 table = 0;
  bool found = false;
  // Looks back over the last four tables at most, which keeps the cost per unit constant; a missed
  // match just parses the table again.
  for (usize i = abbreviations_.len(); i > 0 && abbreviations_.len() - i < 4; --i)
    if (abbreviations_.as_ptr()[i - 1].offset() == header.abbrev_offset) {
      table = static_cast<u32>(i - 1);
      found = true;
      break;
    }
  if (!found) {
    Abbreviations parsed;
    if (!parsed.parse(sections_.debug_abbrev, header.abbrev_offset)) return;
    if (abbreviations_.len() >= 0xffffffffu) return;
    table = static_cast<u32>(abbreviations_.len());
    abbreviations_.push(std::move(parsed));
  }
  // Taken after the push above, which may move the tables. Units keep the index for the same
  // reason.
  const Abbreviations& abbrevs = abbreviations_.as_ptr()[table];

  Bytes entries;
  // The order check comes first because the subtraction would wrap around for an end before the
  // entries.
  if (header.end < header.entries ||
      !bytes_range(sections_.debug_info, header.entries, header.end - header.entries, entries))
    return;
  Reader r(entries);
  const Abbrev* root = abbrevs.find(r.uleb());
  if (r.failed() || root == nullptr) return;

  // The root's bases may follow the attributes that need them: read them
  // all first.
  UnitBases bases;
  AttrValue low, high, ranges, comp_dir, stmt_list;
  for (const AttrSpec& spec : abbrevs.specs(*root)) {
    AttrValue v;
    // Values are stored back to back, so after one that cannot be read the position of the next is
    // unknown and the unit is given up.
    if (!read_value(r, header, spec.form, spec.implicit_const, v)) return;
    switch (spec.name) {
      case at::LOW_PC:
        low = v;
        break;
      case at::HIGH_PC:
        high = v;
        break;
      case at::RANGES:
        ranges = v;
        break;
      case at::COMP_DIR:
        comp_dir = v;
        break;
      case at::STMT_LIST:
        stmt_list = v;
        break;
      case at::STR_OFFSETS_BASE:
        bases.str_offsets_base = v.value;
        break;
      case at::ADDR_BASE:
        bases.addr_base = v.value;
        break;
      case at::RNGLISTS_BASE:
        bases.rnglists_base = v.value;
        break;
      default:
        break;
    }
  }

  // The ranges added below carry this index before the unit itself is pushed, so nothing between
  // here and the push may return.
  const u32 index = static_cast<u32>(units_.len());
  Unit unit{header, bases, table, false, 0, Bytes(), 0, false, LineTable(), Functions()};
  u64 base = 0;
  if (unit_address(sections_, header, bases, low, base)) unit.bases.base_address = base;
  if (stmt_list.kind == ValueKind::SecOffset || stmt_list.kind == ValueKind::Constant) {
    unit.has_stmt_list = true;
    unit.stmt_list = stmt_list.value;
  }
  Bytes dir;
  if (unit_string(sections_, header, bases, comp_dir, dir)) unit.comp_dir = dir;

  auto add = [&](u64 begin, u64 end) {
    if (usable_range(begin, end)) ranges_.push(UnitRange{begin, end, 0, index});
  };
  if (ranges.kind != ValueKind::None) {
    // Passes `unit.bases` and not `bases`, since only the former has the base address set just
    // above.
    for_each_range(sections_, header, unit.bases, ranges, add);
  } else if (low.kind != ValueKind::None) {
    u64 end = 0, length = 0;
    // The high end is tried as an address first and then as a length: low 0x1000 with a constant
    // 0x40 gives [0x1000, 0x1040).
    if (unit_address(sections_, header, bases, high, end))
      add(base, end);
    else if (unit_constant(high, length))
      add(base, base + length);
  }
  // A unit without ranges is kept too: no address leads to it, but name links from other units
  // may.
  units_.push(std::move(unit));
}

// Binary search for the last unit that starts at or before the offset. Skipped units leave gaps,
// and an offset may point into a header, so the result must still contain it among its entries.
Context::Unit* Context::unit_at(u64 die_offset) {
  Unit* units = units_.as_mut_ptr();
  usize lo = 0, hi = units_.len();
  while (lo < hi) {
    const usize mid = lo + (hi - lo) / 2;
    if (units[mid].header.offset <= die_offset)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0) return nullptr;
  Unit& u = units[lo - 1];
  return die_offset >= u.header.entries && die_offset < u.header.end ? &u : nullptr;
}

bool Context::entry_name(u64 die_offset, Bytes& name, bool& linkage) {
  for (int hop = 0; hop < MAX_NAME_HOPS; ++hop) {
    // Looked up on each hop, because a link may lead into another unit with its own forms, bases
    // and abbreviations.
    Unit* unit = unit_at(die_offset);
    if (unit == nullptr) return false;
    const Abbreviations& abbrevs = abbreviations_.as_ptr()[unit->abbreviations];
    Bytes entry;
    if (!bytes_range(sections_.debug_info, die_offset, unit->header.end - die_offset, entry)) return false;
    Reader r(entry);
    const Abbrev* abbrev = abbrevs.find(r.uleb());
    if (r.failed() || abbrev == nullptr) return false;
    bool has_plain = false;
    Bytes plain;
    bool has_next = false;
    u64 next = 0;
    for (const AttrSpec& spec : abbrevs.specs(*abbrev)) {
      switch (spec.name) {
        case at::LINKAGE_NAME:
        case at::MIPS_LINKAGE_NAME: {
          AttrValue v;
          if (!read_value(r, unit->header, spec.form, spec.implicit_const, v)) return false;
          // A linkage name ends the search at once, even if a plain name was read before it.
          if (unit_string(sections_, unit->header, unit->bases, v, name)) {
            linkage = true;
            return true;
          }
          break;
        }
        case at::NAME: {
          AttrValue v;
          if (!read_value(r, unit->header, spec.form, spec.implicit_const, v)) return false;
          has_plain = unit_string(sections_, unit->header, unit->bases, v, plain);
          break;
        }
        case at::DECLARATION_OF:
        case at::ABSTRACT_ORIGIN: {
          AttrValue v;
          if (!read_value(r, unit->header, spec.form, spec.implicit_const, v)) return false;
          has_next = unit_reference(unit->header, v, next);
          break;
        }
        default:
          if (!skip_value(r, unit->header, spec.form)) return false;
          break;
      }
    }
    // The plain name waits until the whole entry is read, as a linkage name may come later among
    // the attributes. It still wins over following a link.
    if (has_plain) {
      name = plain;
      linkage = false;
      return true;
    }
    if (!has_next) return false;
    die_offset = next;
  }
  return false;
}

void Context::resolve_name(Unit& unit, FuncNode& node) {
  (void)unit;
  if (node.name_state != 0) return;
  Bytes name;
  bool linkage = false;
  if (entry_name(node.die_offset, name, linkage)) {
    node.name_state = 2;
    node.name = name;
    node.linkage = linkage;
  } else {
    // A failed search is remembered as well, so it is not repeated for later addresses.
    node.name_state = 1;
  }
}

LineTable* Context::lines_of(Unit& unit) {
  if (unit.lines_state == 0) {
    // Marked unreadable up front, so a unit without a line program or with a broken one stays that
    // way and is not parsed again.
    unit.lines_state = 2;
    if (unit.has_stmt_list &&
        unit.lines.parse(sections_, unit.header, unit.bases, unit.stmt_list, unit.comp_dir))
      unit.lines_state = 1;
  }
  return unit.lines_state == 1 ? &unit.lines : nullptr;
}

usize Context::find_frames(u64 address, detail::FrameSink sink) {
  const UnitRange* ranges = ranges_.as_ptr();
  const usize lo = count_at_most(range_begins_.as_ptr(), range_begins_.len(), address);
  // Units normally cover disjoint ranges; where they overlap, the first
  // that knows the address answers.
  u32 tried[8];
  usize tried_count = 0;
  for (usize i = lo; i > 0 && ranges[i - 1].max_end > address && tried_count < 8; --i) {
    const UnitRange& range = ranges[i - 1];
    if (range.end <= address) continue;
    // One unit may own several ranges that hold the address; asking it again would give the same
    // answer.
    bool seen = false;
    for (usize t = 0; t < tried_count; ++t) seen = seen || tried[t] == range.unit;
    if (seen) continue;
    tried[tried_count++] = range.unit;

    Unit& unit = units_.as_mut_ptr()[range.unit];
    if (!unit.functions_read) {
      // Parsing appends to the tree, root node included, so it must run once per unit.
      unit.functions_read = true;
      unit.functions.parse(sections_, unit.header, unit.bases, abbreviations_.as_ptr()[unit.abbreviations]);
    }
    // The row first: its search and the walk down the functions touch
    // unrelated memory, and the row's misses overlap with the walk's.
    LineTable* lines = lines_of(unit);
    const LineRow* row = lines != nullptr ? lines->find(address) : nullptr;
    u32 chain[MAX_INLINE_DEPTH];
    const usize depth = unit.functions.find(address, chain, MAX_INLINE_DEPTH);
    // This unit knows nothing here, so an overlapping unit gets its turn.
    if (depth == 0 && row == nullptr) continue;

    DebugFrame frame;
    if (row != nullptr) {
      Bytes path;
      if (lines->file_path(row->file, path)) frame.file = vesh::Some(path);
      frame.line = row->line;
      frame.column = row->column;
      frame.discriminator = row->discriminator;
    }
    if (depth == 0) {
      sink.call(sink.data, frame);
      return 1;
    }
    for (usize k = 0; k < depth; ++k) {
      FuncNode& node = unit.functions.node(chain[k]);
      resolve_name(unit, node);
      frame.function = vesh::None;
      if (node.name_state == 2) frame.function = vesh::Some(node.name);
      frame.linkage_name = node.linkage;
      frame.inlined = node.inlined;
      sink.call(sink.data, frame);
      // The caller's line is where this inlined call was made.
      frame = DebugFrame{};
      Bytes path;
      if (lines != nullptr && lines->file_path(node.call_file, path)) frame.file = vesh::Some(path);
      frame.line = node.call_line;
    }
    return depth;
  }
  return 0;
}

}  // namespace nusk::backtrace_vn::symbolize::dwarf
