// The line-number program of one unit (.debug_line, versions 2 to 5) run
// into a table of rows, and its file names.
//
//   LineTable lines;
//   if (lines.parse(sections, unit, bases, stmt_list, comp_dir)) {
//     if (const LineRow* row = lines.find(address)) ...   // row->line, row->file
//     Bytes path;
//     if (lines.file_path(row->file, path)) ...
//   }
//
// Rows are kept per sequence (a run of contiguous code); a sequence that
// starts at address 0 is dropped: the linker leaves code it discarded at 0,
// where no code of a loaded object ever lies.
#pragma once

#include "pilv/vec.hpp"
#include "reader.hpp"
#include "sections.hpp"
#include "unit.hpp"

namespace nusk::backtrace_vn::symbolize::dwarf {

// The file of a row that ends a sequence: no code is there.
inline constexpr u32 END_ROW = 0xffffffffu;

struct LineRow {
  u32 file;
  u32 line;
  u32 column;
  u32 discriminator;
};

class LineTable {
 public:
  // False when the header cannot be read; rows read before a fault in the
  // program stay.
  bool parse(const Sections& sections, const UnitHeader& unit, const UnitBases& bases, u64 offset, Bytes comp_dir);

  // The row that covers `address`, or null.
  const LineRow* find(u64 address) const;

  // The full path of file `index` (numbered as the program numbers them:
  // from 1 before version 5, from 0 since), built once.
  bool file_path(u64 index, Bytes& out);

 private:
  struct FileEntry {
    Bytes name;
    u64 directory;
    pilv::Vec<u8> path;
  };
  struct Sequence {
    u64 start;
    u64 end;
    u32 first_row;
    u32 row_count;
  };

  bool parse_v5_entries(Reader& r, const Sections& sections, const UnitHeader& format, const UnitBases& bases,
                        bool files);
  void run_program(Reader program);

  u16 version_ = 0;
  Bytes comp_dir_;
  pilv::Vec<Bytes> directories_;
  pilv::Vec<FileEntry> files_;
  u8 minimum_instruction_length_ = 1;
  u8 maximum_operations_per_instruction_ = 1;
  bool default_is_stmt_ = true;
  vesh::i8 line_base_ = 0;
  u8 line_range_ = 1;
  u8 opcode_base_ = 1;
  Bytes standard_opcode_lengths_;
  // While the program runs, the rows of each sequence as they come; then
  // all rows in address order, each sequence followed by an end row.
  pilv::Vec<LineRow> rows_;
  // The address of each row, searched apart from the rest.
  pilv::Vec<u64> row_addresses_;
  // The finished sequences while the program runs.
  pilv::Vec<Sequence> sequences_;
};

}  // namespace nusk::backtrace_vn::symbolize::dwarf
