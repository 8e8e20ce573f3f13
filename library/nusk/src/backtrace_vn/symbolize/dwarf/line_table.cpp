/*
 * Decodes the line program of one unit into rows sorted by address, and builds file paths on
 * demand. The parse reads the header, then the directory and file lists, and then runs the
 * program, which gathers rows into sequences. Finished sequences are sorted and copied into one
 * run with an end row after each, so a lookup is a single binary search over the addresses. Rows
 * hold file numbers only; a path is joined when first asked for and kept with its file entry.
 */
#include "line_table.hpp"

#include "constants.hpp"
#include "search.hpp"
#include "vesh/slice/sort.hpp"

#include <utility>

namespace nusk::backtrace_vn::symbolize::dwarf {

namespace {

// An empty path counts as relative, so callers may pass one without checking first.
bool is_absolute(Bytes path) { return !path.is_empty() && path.as_ptr()[0] == '/'; }

// `dir` and `name` joined by one separator; an absolute `name` stands alone.
void join(pilv::Vec<u8>& out, Bytes dir, Bytes name) {
  if (is_absolute(name) || dir.is_empty()) {
    out.extend_from_slice(name);
    return;
  }
  out.extend_from_slice(dir);
  if (name.is_empty()) return;
  if (dir.as_ptr()[dir.len() - 1] != '/') out.push('/');
  out.extend_from_slice(name);
}

}  // namespace

// Returns false before any program is run when the header or the lists are malformed. It appends
// to the lists, so it is meant for a fresh table.
bool LineTable::parse(const Sections& sections, const UnitHeader& unit, const UnitBases& bases, u64 offset,
                      Bytes comp_dir) {
  comp_dir_ = comp_dir;
  if (offset >= sections.debug_line.len()) return false;
  Reader r(bytes_from(sections.debug_line, offset));
  u64 length = r.u32_();
  bool dwarf64 = false;
  // This value announces a 64-bit length and 8-byte offsets; the other values from 0xfffffff0 up
  // are reserved and rejected.
  if (length == 0xffffffffu) {
    dwarf64 = true;
    length = r.u64_();
  } else if (length >= 0xfffffff0u) {
    return false;
  }
  if (r.failed() || length > r.remaining()) return false;
  Reader unit_bytes(r.bytes(length));
  version_ = unit_bytes.u16_();
  if (version_ < 2 || version_ > 5) return false;
  // The form readers need the offset size and address size of this header.
  UnitHeader format = unit;
  format.dwarf64 = dwarf64;
  format.version = version_;
  if (version_ >= 5) {
    // Version 5 states the address size in this header; older ones leave the size taken from the
    // unit.
    format.address_size = unit_bytes.u8_();
    unit_bytes.u8_();  // segment selector size
    if (format.address_size == 0 || format.address_size > 8) return false;
  }
  const u64 header_length = unit_bytes.offset(dwarf64);
  if (unit_bytes.failed() || header_length > unit_bytes.remaining()) return false;
  // The program's start comes from the header length and not from where the lists end, so extra
  // header fields do no harm. The copy is made before `h` takes the header bytes.
  Reader program = unit_bytes;
  program.skip(header_length);
  Reader h(unit_bytes.bytes(header_length));

  minimum_instruction_length_ = h.u8_();
  if (version_ >= 4) maximum_operations_per_instruction_ = h.u8_();
  // run_program divides by this number, so 0 must not reach it.
  if (maximum_operations_per_instruction_ == 0) maximum_operations_per_instruction_ = 1;
  default_is_stmt_ = h.u8_() != 0;
  // A signed byte: 0xfb means -5, which lets special opcodes move the line backwards.
  line_base_ = static_cast<vesh::i8>(h.u8_());
  line_range_ = h.u8_();
  opcode_base_ = h.u8_();
  // A zero line range would be a division by zero in the program, and a zero opcode base would
  // make the length count below negative.
  if (h.failed() || line_range_ == 0 || opcode_base_ == 0) return false;
  standard_opcode_lengths_ = h.bytes(opcode_base_ - 1);
  if (h.failed()) return false;

  if (version_ >= 5) {
    // Directories come before files, in the same layout; the flag picks the list to fill.
    if (!parse_v5_entries(h, sections, format, bases, false)) return false;
    if (!parse_v5_entries(h, sections, format, bases, true)) return false;
  } else {
    for (;;) {
      Bytes dir = h.cstr();
      if (h.failed()) return false;
      // An empty string ends the list in these versions, and the file list below ends the same
      // way.
      if (dir.is_empty()) break;
      directories_.push(dir);
    }
    for (;;) {
      Bytes name = h.cstr();
      if (h.failed()) return false;
      if (name.is_empty()) break;
      const u64 directory = h.uleb();
      h.uleb();  // modification time
      h.uleb();  // length
      if (h.failed()) return false;
      files_.push(FileEntry{name, directory, pilv::Vec<u8>()});
    }
  }
  run_program(program);
  return true;
}

bool LineTable::parse_v5_entries(Reader& r, const Sections& sections, const UnitHeader& format,
                                 const UnitBases& bases, bool files) {
  struct Format {
    u64 content;
    u16 form;
  };
  Format formats[16];
  const u8 format_count = r.u8_();
  // The bound of the local array; a table that describes more fields is rejected.
  if (format_count > 16) return false;
  for (u8 i = 0; i < format_count; ++i) {
    formats[i].content = r.uleb();
    const u64 form_code = r.uleb();
    // Checked before narrowing, or a code such as 0x10008 would pass as 0x08, the inline string
    // form.
    if (form_code > 0xffff) return false;
    formats[i].form = static_cast<u16>(form_code);
  }
  const u64 count = r.uleb();
  if (r.failed()) return false;
  // Entries of no field take no bytes: a count without a format could
  // only spin.
  if (count > 0 && format_count == 0) return false;
  for (u64 n = 0; n < count; ++n) {
    Bytes name;
    u64 directory = 0;
    for (u8 i = 0; i < format_count; ++i) {
      AttrValue value;
      // Fields of other kinds are read too, just to get past them.
      if (!read_value(r, format, formats[i].form, 0, value)) return false;
      if (formats[i].content == lnct::PATH) {
        // An unreadable name becomes empty, but the entry is still added, so the numbers of those
        // after it do not shift.
        if (!unit_string(sections, format, bases, value, name)) name = Bytes();
      } else if (formats[i].content == lnct::DIRECTORY_INDEX) {
        unit_constant(value, directory);
      }
    }
    if (files)
      files_.push(FileEntry{name, directory, pilv::Vec<u8>()});
    else
      directories_.push(name);
  }
  return true;
}

// Runs the state machine with registers in local variables. Rows from `sequence_first` on belong
// to the open sequence and are kept or dropped together when it ends.
void LineTable::run_program(Reader r) {
  const u64 max_ops = maximum_operations_per_instruction_;
  u64 address = 0;
  u64 op_index = 0;
  u64 file = 1;
  i64 line = 1;
  u64 column = 0;
  u64 discriminator = 0;
  usize sequence_first = rows_.len();

  auto advance = [&](u64 operation_advance) {
    if (max_ops == 1) {
      address += minimum_instruction_length_ * operation_advance;
    } else {
      // Several operations share one instruction here. With 3 per instruction, index 2 and an
      // advance of 2, the total is 4: one instruction further, at index 1.
      const u64 total = op_index + operation_advance;
      address += minimum_instruction_length_ * (total / max_ops);
      op_index = total % max_ops;
    }
  };
  auto clamp32 = [](u64 v) { return v > 0xffffffffu ? 0xffffffffu : static_cast<u32>(v); };
  auto emit = [&] {
    const u32 line32 = line < 0 ? 0 : clamp32(static_cast<u64>(line));
    // A huge file number is moved off END_ROW, which would otherwise make a real row look like the
    // end of a sequence.
    const u32 file32 = clamp32(file) == END_ROW ? END_ROW - 1 : clamp32(file);
    rows_.push(LineRow{file32, line32, clamp32(column), clamp32(discriminator)});
    row_addresses_.push(address);
    discriminator = 0;
  };
  auto end_sequence = [&] {
    const usize count = rows_.len() - sequence_first;
    const u64 start = count == 0 ? 0 : row_addresses_.as_ptr()[sequence_first];
    // Drops sequences that have no rows, start at 0 as discarded code does, or do not end after
    // their start. The bounds also keep the u32 fields from being cut.
    if (count == 0 || count > 0xffffffffu || sequence_first > 0xffffffffu || start == 0 || address <= start) {
      rows_.truncate(sequence_first);
      row_addresses_.truncate(sequence_first);
    } else {
      sequences_.push(Sequence{start, address, static_cast<u32>(sequence_first), static_cast<u32>(count)});
    }
    sequence_first = rows_.len();
    address = 0;
    op_index = 0;
    file = 1;
    line = 1;
    column = 0;
    discriminator = 0;
  };

  while (!r.is_empty()) {
    const u8 opcode = r.u8_();
    // Tested before the switch, because a small opcode base turns some standard numbers into
    // special opcodes.
    if (opcode >= opcode_base_) {
      const u8 adjusted = static_cast<u8>(opcode - opcode_base_);
      advance(adjusted / line_range_);
      // With base 13, line base -5 and line range 14, opcode 75 gives 62: the address advances by
      // 62 / 14 = 4 and the line by -5 + 6 = 1.
      line += line_base_ + adjusted % line_range_;
      emit();
      continue;
    }
    switch (opcode) {
      case 0: {
        const u64 length = r.uleb();
        // Takes the whole instruction off the program at once, so unknown kinds and operands left
        // unread are stepped over.
        Reader ext(r.bytes(length));
        if (r.failed() || length == 0) break;
        const u8 sub = ext.u8_();
        if (sub == lne::END_SEQUENCE) {
          end_sequence();
        } else if (sub == lne::SET_ADDRESS) {
          // The address size follows from the instruction: a length of 9 is one byte of opcode and
          // eight of address.
          address = ext.fixed(ext.remaining());
          op_index = 0;
        } else if (sub == lne::DEFINE_FILE) {
          Bytes name = ext.cstr();
          const u64 directory = ext.uleb();
          if (!ext.failed()) files_.push(FileEntry{name, directory, pilv::Vec<u8>()});
        } else if (sub == lne::SET_DISCRIMINATOR) {
          discriminator = ext.uleb();
        }
        break;
      }
      case lns::COPY:
        emit();
        break;
      case lns::ADVANCE_PC:
        advance(r.uleb());
        break;
      case lns::ADVANCE_LINE:
        line += r.sleb();
        break;
      case lns::SET_FILE:
        file = r.uleb();
        break;
      case lns::SET_COLUMN:
        column = r.uleb();
        break;
      // These alter flags that a row does not store, so rows are kept whether or not they begin a
      // statement.
      case lns::NEGATE_STMT:
      case lns::SET_BASIC_BLOCK:
      case lns::SET_PROLOGUE_END:
      case lns::SET_EPILOGUE_BEGIN:
        break;
      case lns::CONST_ADD_PC:
        // Advances as special opcode 255 would, without a row or a line change: 17 for base 13 and
        // range 14.
        advance((255 - opcode_base_) / line_range_);
        break;
      case lns::FIXED_ADVANCE_PC:
        // The operand is a plain two-byte number and is not multiplied by the instruction length.
        address += r.u16_();
        op_index = 0;
        break;
      default: {
        // An opcode this reader does not know: the header says how many
        // arguments it has.
        const usize index = static_cast<usize>(opcode) - 1;
        const u8 args = index < standard_opcode_lengths_.len() ? standard_opcode_lengths_.as_ptr()[index] : 0;
        for (u8 i = 0; i < args; ++i) r.uleb();
        break;
      }
    }
  }
  // A program cut short keeps its finished sequences only.
  rows_.truncate(sequence_first);
  row_addresses_.truncate(sequence_first);
  vesh::slice::sort_unstable_by(sequences_, [](const Sequence& a, const Sequence& b) { return a.start < b.start; });
  // One run of rows in address order, each sequence closed by an end row,
  // so that a lookup is a single search. Sequences do not overlap in a
  // sound table; in a corrupt one the search merely finds a wrong row.
  pilv::Vec<LineRow> rows = pilv::Vec<LineRow>::with_capacity(rows_.len() + sequences_.len());
  pilv::Vec<u64> addresses = pilv::Vec<u64>::with_capacity(rows_.len() + sequences_.len());
  for (const Sequence& s : sequences_) {
    // `first_row` counts in the old arrays, so the sorted copy goes into new ones that replace
    // them afterwards.
    rows.extend_from_slice(vesh::Slice<const LineRow>(rows_.as_ptr() + s.first_row, s.row_count));
    addresses.extend_from_slice(vesh::Slice<const u64>(row_addresses_.as_ptr() + s.first_row, s.row_count));
    // Covers the gap up to the next sequence. Where the next one starts exactly at this end, its
    // first row comes later at the same address and wins the search.
    rows.push(LineRow{END_ROW, 0, 0, 0});
    addresses.push(s.end);
  }
  rows_ = std::move(rows);
  row_addresses_ = std::move(addresses);
  sequences_ = pilv::Vec<Sequence>();
}

// Takes the last row at or before the address; among rows with equal addresses that is the latest.
// An address before the first row, or in a gap between sequences, gives null.
const LineRow* LineTable::find(u64 address) const {
  const usize n = count_at_most(row_addresses_.as_ptr(), row_addresses_.len(), address);
  if (n == 0) return nullptr;
  const LineRow* row = &rows_.as_ptr()[n - 1];
  return row->file == END_ROW ? nullptr : row;
}

bool LineTable::file_path(u64 index, Bytes& out) {
  // File numbers start at 0 in version 5 and at 1 before it, where 0 means no file.
  const u64 base = version_ >= 5 ? 0 : 1;
  if (index < base || index - base >= files_.len()) return false;
  FileEntry& entry = files_.as_mut_ptr()[index - base];
  // An empty path means it has not been joined yet.
  if (entry.path.is_empty()) {
    Bytes dir;
    if (version_ >= 5) {
      if (entry.directory < directories_.len()) dir = directories_.as_ptr()[entry.directory];
    } else if (entry.directory == 0) {
      dir = comp_dir_;
    } else if (entry.directory - 1 < directories_.len()) {
      dir = directories_.as_ptr()[entry.directory - 1];
    }
    pilv::Vec<u8> joined;
    join(joined, dir, entry.name);
    // A relative result goes under the compilation directory: "src" and "a.cpp" in "/build" give
    // "/build/src/a.cpp". The pointer comparison tells whether `dir` already is that directory, so
    // a relative one is not put in front twice.
    if (!is_absolute(joined.as_slice()) && !comp_dir_.is_empty() && dir.as_ptr() != comp_dir_.as_ptr()) {
      pilv::Vec<u8> full;
      join(full, comp_dir_, joined.as_slice());
      joined = std::move(full);
    }
    entry.path = std::move(joined);
  }
  // The result points into the entry's own storage and lasts as long as the table keeps it.
  out = entry.path.as_slice();
  return !out.is_empty();
}

}  // namespace nusk::backtrace_vn::symbolize::dwarf
