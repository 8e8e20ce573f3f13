// The debug sections a DWARF context reads, borrowed from the object file
// or from the stash that holds their inflated copies. A missing section is
// an empty run.
#pragma once

#include "reader.hpp"

namespace nusk::backtrace_vn::symbolize::dwarf {

struct Sections {
  Bytes debug_abbrev;
  Bytes debug_addr;
  Bytes debug_info;
  Bytes debug_line;
  Bytes debug_line_str;
  Bytes debug_ranges;
  Bytes debug_rnglists;
  Bytes debug_str;
  Bytes debug_str_offsets;
};

}  // namespace nusk::backtrace_vn::symbolize::dwarf
