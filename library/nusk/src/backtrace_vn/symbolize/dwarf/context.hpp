// The DWARF reader's entry: the units of .debug_info with the address
// ranges they cover, and the lookup of the frames at an address.
//
//   Context context(sections);          // reads unit headers and root entries
//   context.find_frames(address, sink);  // innermost inlined call first
//
// Building reads only each unit's header, abbreviations and root entry;
// a unit's line program and function tree are read the first time an
// address falls in it, and a function's name the first time it is shown.
// Units that cannot be read are left out rather than failing the rest.
#pragma once

#include "abbrev.hpp"
#include "functions.hpp"
#include "line_table.hpp"
#include "nusk/backtrace_vn/symbolize/mapping.hpp"
#include "pilv/vec.hpp"
#include "sections.hpp"
#include "unit.hpp"

namespace nusk::backtrace_vn::symbolize::dwarf {

class Context {
 public:
  explicit Context(const Sections& sections);

  // Gives every frame at `address` to `sink`, innermost first; returns how
  // many. No frame when no unit covers the address or the covering unit
  // knows neither a function nor a line there.
  usize find_frames(u64 address, detail::FrameSink sink);

  bool is_empty() const { return units_.is_empty(); }

 private:
  struct Unit {
    UnitHeader header;
    UnitBases bases;
    u32 abbreviations;
    bool has_stmt_list;
    u64 stmt_list;
    Bytes comp_dir;
    // 0 not read yet, 1 read, 2 unreadable.
    u8 lines_state;
    bool functions_read;
    LineTable lines;
    Functions functions;
  };
  struct UnitRange {
    u64 begin;
    u64 end;
    u64 max_end;
    u32 unit;
  };

  void add_unit(const UnitHeader& header);
  Unit* unit_at(u64 die_offset);
  // The name of the entry at `die_offset`, through DW_AT_specification and
  // DW_AT_abstract_origin: the first linkage name or plain name found.
  bool entry_name(u64 die_offset, Bytes& name, bool& linkage);
  void resolve_name(Unit& unit, FuncNode& node);
  LineTable* lines_of(Unit& unit);

  Sections sections_;
  pilv::Vec<Abbreviations> abbreviations_;
  pilv::Vec<Unit> units_;
  pilv::Vec<UnitRange> ranges_;
  // `ranges_[i].begin`, searched apart from the rest.
  pilv::Vec<u64> range_begins_;
};

}  // namespace nusk::backtrace_vn::symbolize::dwarf
