/*
 * Builds a tree of the functions and inlined calls in one unit, and finds the chain of them at an
 * address. The parse walks the entries in file order, giving nodes to functions with usable code
 * and collecting their ranges in a pending list. That list is then sorted by parent, so the
 * children of a node form one sorted run that can be searched alone. A lookup starts at the root's
 * run and goes down one run per level. The parse must run once, before the first lookup.
 */
#include "functions.hpp"

#include "constants.hpp"
#include "search.hpp"
#include "vesh/slice/sort.hpp"

namespace nusk::backtrace_vn::symbolize::dwarf {

namespace {

// Entries nest no deeper than this in any real program; a deeper tree is
// taken as corrupt and its walk stops there.
constexpr usize MAX_ENTRY_DEPTH = 256;

// A range as the walk meets it. Siblings can be separated by each other's descendants, so the
// parent is kept here to group them afterwards.
struct PendingRange {
  u32 parent;
  u32 node;
  u64 begin;
  u64 end;
};

// Code never lies at address 0 of a loaded object, and a linker marks the
// ranges of code it discarded with 0 or with the all-ones "tombstone";
// neither may shadow real code.
bool usable_range(u64 begin, u64 end) { return begin != 0 && begin < end && begin < ~u64{1}; }

}  // namespace

// Stops at the first entry it cannot read, as the start of the next one is then unknown; the
// functions collected up to there still go into the tree.
void Functions::parse(const Sections& sections, const UnitHeader& unit, const UnitBases& bases,
                      const Abbreviations& abbreviations) {
  // The root is pushed before any return, so node 0 exists even for a unit whose entries cannot be
  // read.
  nodes_.push(FuncNode{});
  Bytes entries;
  if (unit.end < unit.entries || !bytes_range(sections.debug_info, unit.entries, unit.end - unit.entries, entries))
    return;
  pilv::Vec<PendingRange> pending;
  u32 enclosing[MAX_ENTRY_DEPTH];
  usize depth = 0;
  // The node that owns the entries at each depth. Node 0 owns the top level.
  enclosing[0] = 0;
  Reader r(entries);
  const bool common = common_format(unit.dwarf64, unit.address_size, unit.version);
  while (!r.is_empty()) {
    // Relative to the whole section and taken before the code is read, as the name lookup starts
    // from this offset.
    const u64 die_offset = unit.entries + r.position();
    const u64 code = r.uleb();
    if (r.failed()) break;
    // Code 0 closes a list of siblings. Back at depth 0 the root entry's children are finished,
    // and so is the unit.
    if (code == 0) {
      if (depth == 0) break;
      --depth;
      if (depth == 0) break;
      continue;
    }
    const Abbrev* abbrev = abbreviations.find(code);
    if (abbrev == nullptr) break;
    const vesh::Slice<const AttrSpec> specs = abbreviations.specs(*abbrev);
    // Entries that are not functions, such as lexical blocks, pass their owner on, so a call
    // inlined inside a block still belongs to the function around it.
    u32 inner = enclosing[depth];
    const bool is_function = abbrev->tag == tag::SUBPROGRAM || abbrev->tag == tag::INLINED_SUBROUTINE;
    if (!is_function && common && abbrev->fixed_size != VARIABLE_SIZE) {
      r.skip(abbrev->fixed_size);
      if (r.failed()) break;
    } else if (!is_function) {
      bool ok = true;
      for (const AttrSpec& spec : specs)
        if (!skip_value(r, unit, spec.form)) {
          ok = false;
          break;
        }
      if (!ok) break;
    } else {
      AttrValue low, high, ranges;
      bool declaration = false;
      u64 call_file = 0, call_line = 0;
      bool ok = true;
      for (const AttrSpec& spec : specs) {
        switch (spec.name) {
          case at::LOW_PC:
            ok = read_value(r, unit, spec.form, spec.implicit_const, low);
            break;
          case at::HIGH_PC:
            ok = read_value(r, unit, spec.form, spec.implicit_const, high);
            break;
          case at::RANGES:
            ok = read_value(r, unit, spec.form, spec.implicit_const, ranges);
            break;
          case at::DECLARATION: {
            AttrValue v;
            ok = read_value(r, unit, spec.form, spec.implicit_const, v);
            // The flag may be stored with the value 0, which makes the entry no declaration.
            declaration = v.value != 0;
            break;
          }
          case at::CALL_FILE:
          case at::CALL_LINE: {
            AttrValue v;
            ok = read_value(r, unit, spec.form, spec.implicit_const, v);
            unit_constant(v, spec.name == at::CALL_FILE ? call_file : call_line);
            break;
          }
          default:
            ok = skip_value(r, unit, spec.form);
            break;
        }
        if (!ok) break;
      }
      if (!ok) break;
      // An entry without code, such as an abstract instance, gets no node, and what is nested in
      // it falls to the owner outside.
      if (!declaration && (low.kind != ValueKind::None || ranges.kind != ValueKind::None) &&
          nodes_.len() < 0xffffffffu) {
        const bool inlined = abbrev->tag == tag::INLINED_SUBROUTINE;
        // A function defined inside another (a local class's member) is a
        // function of its own, not a call.
        const u32 parent = inlined ? inner : 0;
        // The index is fixed before the node exists because the pending ranges need it. If no
        // range proves usable, nothing was pending under it and the next function takes the
        // number.
        const u32 node = static_cast<u32>(nodes_.len());
        usize added = 0;
        auto add = [&](u64 begin, u64 end) {
          if (!usable_range(begin, end)) return;
          pending.push(PendingRange{parent, node, begin, end});
          ++added;
        };
        if (ranges.kind != ValueKind::None) {
          for_each_range(sections, unit, bases, ranges, add);
        } else {
          u64 begin = 0;
          if (unit_address(sections, unit, bases, low, begin)) {
            u64 end = 0;
            u64 length = 0;
            if (unit_address(sections, unit, bases, high, end))
              add(begin, end);
            else if (unit_constant(high, length))
              add(begin, begin + length);
          }
        }
        if (added > 0) {
          const auto clamp32 = [](u64 v) { return v > 0xffffffffu ? 0xffffffffu : static_cast<u32>(v); };
          // The two zeros after the parent are the children's position and count, filled in after
          // the sort.
          nodes_.push(FuncNode{die_offset, parent, 0, 0, clamp32(call_file), clamp32(call_line), inlined, 0, false,
                               Bytes()});
          // From here on, inlined calls nested in this entry become its children.
          inner = node;
        }
      }
    }
    if (abbrev->has_children) {
      // Keeps `depth` a valid index into `enclosing`: the deepest level allowed is 255.
      if (depth + 1 >= MAX_ENTRY_DEPTH) break;
      enclosing[++depth] = inner;
    }
  }

  // Grouping by parent makes the children of a node contiguous, and the order by begin within a
  // group is what the search needs.
  vesh::slice::sort_unstable_by(pending, [](const PendingRange& a, const PendingRange& b) {
    return a.parent != b.parent ? a.parent < b.parent : a.begin < b.begin;
  });
  FuncNode* nodes = nodes_.as_mut_ptr();
  const PendingRange* p = pending.as_ptr();
  for (usize i = 0; i < pending.len();) {
    const u32 parent = p[i].parent;
    const usize first = ranges_.len();
    // Restarts for each group; a larger end carried over from another parent would make searches
    // step back for nothing.
    u64 max_end = 0;
    for (; i < pending.len() && p[i].parent == parent; ++i) {
      if (p[i].end > max_end) max_end = p[i].end;
      ranges_.push(FuncRange{p[i].begin, p[i].end, max_end, p[i].node, 0, 0});
      range_begins_.push(p[i].begin);
    }
    if (first > 0xffffffffu || ranges_.len() - first > 0xffffffffu) break;
    nodes[parent].children_first = static_cast<u32>(first);
    nodes[parent].children_count = static_cast<u32>(ranges_.len() - first);
  }
  // Needs a second pass: a child has a higher index than its parent, so its own children's group
  // was placed after the range that must point to it.
  for (FuncRange& range : ranges_) {
    range.children_first = nodes[range.node].children_first;
    range.children_count = nodes[range.node].children_count;
  }
}

// Starts at the last range that begins at or before the address and steps back until one contains
// it. With [0x10, 0x90) and [0x20, 0x30), address 0x50 passes over the second, whose maximum end
// is 0x90, and finds the first.
const Functions::FuncRange* Functions::range_at(u32 first, u32 count, u64 address) const {
  if (count == 0) return nullptr;
  const FuncRange* group = ranges_.as_ptr() + first;
  const usize lo = count_at_most(range_begins_.as_ptr() + first, count, address);
  for (usize i = lo; i > 0 && group[i - 1].max_end > address; --i)
    if (group[i - 1].end > address) return &group[i - 1];
  return nullptr;
}

usize Functions::find(u64 address, u32* chain, usize capacity) const {
  if (nodes_.is_empty() || capacity == 0) return 0;
  // Outermost first into `chain`, then reversed; children always come
  // after their parent in the node list, so the walk down cannot loop.
  usize n = 0;
  u32 at = 0;
  // The walk starts from the root's children, since no range stands for the root itself.
  u32 first = nodes_.as_ptr()[0].children_first;
  u32 count = nodes_.as_ptr()[0].children_count;
  for (;;) {
    const FuncRange* range = range_at(first, count, address);
    if (range == nullptr || range->node <= at) break;
    const u32 next = range->node;
    // The caller reads every node of the chain: fetching each now lets
    // the misses overlap with the search of the levels below.
    __builtin_prefetch(nodes_.as_ptr() + next);
    first = range->children_first;
    count = range->children_count;
    if (n == capacity) {
      // Too deep to show whole: keep the innermost calls.
      for (usize i = 1; i < capacity; ++i) chain[i - 1] = chain[i];
      --n;
    }
    chain[n++] = next;
    at = next;
  }
  // Turns the chain around: f calling g calling h, all inlined, was collected as f, g, h and is
  // returned as h, g, f.
  for (usize i = 0; i < n / 2; ++i) {
    const u32 t = chain[i];
    chain[i] = chain[n - 1 - i];
    chain[n - 1 - i] = t;
  }
  return n;
}

}  // namespace nusk::backtrace_vn::symbolize::dwarf
