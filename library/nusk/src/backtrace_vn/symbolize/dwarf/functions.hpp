// The functions of one unit that own code: every DW_TAG_subprogram with an
// address range, and below each the DW_TAG_inlined_subroutine entries
// nested in it, as a tree searched level by level.
//
//   Functions functions;
//   functions.parse(sections, unit, bases, abbreviations);
//   u32 chain[MAX_INLINE_DEPTH];
//   usize n = functions.find(address, chain, MAX_INLINE_DEPTH);
//   // chain[0] the innermost inlined call, chain[n - 1] the function itself
//
// Names are not read here: a node keeps the offset of its entry, and the
// context resolves a name when a lookup first needs it.
#pragma once

#include "abbrev.hpp"
#include "pilv/vec.hpp"
#include "reader.hpp"
#include "sections.hpp"
#include "unit.hpp"

namespace nusk::backtrace_vn::symbolize::dwarf {

// Deeper inlining than this is cut at the outermost levels.
inline constexpr usize MAX_INLINE_DEPTH = 128;

struct FuncNode {
  u64 die_offset;
  // Node 0 is the root; top-level functions are its children.
  u32 parent;
  // The ranges of this node's children: `ranges_[children_first ...]`.
  u32 children_first;
  u32 children_count;
  // Where an inlined call was made, in the unit's line-program numbering.
  u32 call_file;
  u32 call_line;
  bool inlined;
  // The name, once resolved: 0 not yet, 1 none, 2 `name` (a linkage name
  // when `linkage`).
  u8 name_state;
  bool linkage;
  Bytes name;
};

class Functions {
 public:
  void parse(const Sections& sections, const UnitHeader& unit, const UnitBases& bases,
             const Abbreviations& abbreviations);

  // Fills `chain` with node indices, innermost first; returns how many.
  usize find(u64 address, u32* chain, usize capacity) const;

  FuncNode& node(u32 index) { return nodes_.as_mut_ptr()[index]; }

 private:
  struct FuncRange {
    u64 begin;
    u64 end;
    // The largest end among this range and those before it in its group,
    // so a search can tell when no earlier range can still contain an
    // address.
    u64 max_end;
    u32 node;
    // The node's children, copied here so that a lookup walks down the
    // tree without touching the nodes.
    u32 children_first;
    u32 children_count;
  };

  // The range among `count` from `first` that contains `address`, or null.
  const FuncRange* range_at(u32 first, u32 count, u64 address) const;

  pilv::Vec<FuncNode> nodes_;
  pilv::Vec<FuncRange> ranges_;
  // `ranges_[i].begin`, searched apart from the rest.
  pilv::Vec<u64> range_begins_;
};

}  // namespace nusk::backtrace_vn::symbolize::dwarf
