// The DWARF numbers the reader understands: tags, attributes, forms, unit
// types, line-program opcodes and range-list entries of DWARF 2 to 5, with
// the GNU extensions that g++ and clang++ emit.
#pragma once

#include "vesh/primitives.hpp"

namespace nusk::backtrace_vn::symbolize::dwarf {

namespace tag {
// Functions::parse puts a subprogram directly under the root even when it is nested in another
// function, while an inlined call goes under the node that encloses it.
inline constexpr vesh::u16 SUBPROGRAM = 0x2e;
inline constexpr vesh::u16 INLINED_SUBROUTINE = 0x1d;
inline constexpr vesh::u16 ENTRY_POINT = 0x03;
}  // namespace tag

namespace at {
inline constexpr vesh::u16 NAME = 0x03;
inline constexpr vesh::u16 STMT_LIST = 0x10;
// On a unit's root entry this is also the base that range-list offsets are added to, so it matters
// even when the unit has RANGES.
inline constexpr vesh::u16 LOW_PC = 0x11;
// An address or a length, depending on its form: with LOW_PC 0x1000, a constant of 0x40 ends the
// code at 0x1040.
inline constexpr vesh::u16 HIGH_PC = 0x12;
inline constexpr vesh::u16 COMP_DIR = 0x1b;
inline constexpr vesh::u16 ABSTRACT_ORIGIN = 0x31;
// The value counts and not just the presence, since FLAG can store 0; a set flag keeps the entry
// out of the function tree.
inline constexpr vesh::u16 DECLARATION = 0x3c;
inline constexpr vesh::u16 SPECIFICATION = 0x47;
inline constexpr vesh::u16 RANGES = 0x55;
// An index into the files of the unit's line table, which count from 1 before DWARF 5 and from 0
// in it.
inline constexpr vesh::u16 CALL_FILE = 0x58;
inline constexpr vesh::u16 CALL_LINE = 0x59;
inline constexpr vesh::u16 LINKAGE_NAME = 0x6e;
// The three bases come from the unit's root entry and serve its indexed forms: this one STRX,
// ADDR_BASE the ADDRX forms, RNGLISTS_BASE the RNGLISTX form.
inline constexpr vesh::u16 STR_OFFSETS_BASE = 0x72;
inline constexpr vesh::u16 ADDR_BASE = 0x73;
inline constexpr vesh::u16 RNGLISTS_BASE = 0x74;
// The vendor number for a linkage name from before DWARF 4 gave it a standard one; entry_name
// treats both alike.
inline constexpr vesh::u16 MIPS_LINKAGE_NAME = 0x2007;
inline constexpr vesh::u16 GNU_DISCRIMINATOR = 0x2136;
}  // namespace at

namespace form {
inline constexpr vesh::u16 ADDR = 0x01;
inline constexpr vesh::u16 BLOCK2 = 0x03;
inline constexpr vesh::u16 BLOCK4 = 0x04;
inline constexpr vesh::u16 DATA2 = 0x05;
inline constexpr vesh::u16 DATA4 = 0x06;
inline constexpr vesh::u16 DATA8 = 0x07;
inline constexpr vesh::u16 STRING = 0x08;
inline constexpr vesh::u16 BLOCK = 0x09;
inline constexpr vesh::u16 BLOCK1 = 0x0a;
inline constexpr vesh::u16 DATA1 = 0x0b;
inline constexpr vesh::u16 FLAG = 0x0c;
inline constexpr vesh::u16 SDATA = 0x0d;
inline constexpr vesh::u16 STRP = 0x0e;
inline constexpr vesh::u16 UDATA = 0x0f;
inline constexpr vesh::u16 REF_ADDR = 0x10;
inline constexpr vesh::u16 REF1 = 0x11;
inline constexpr vesh::u16 REF2 = 0x12;
inline constexpr vesh::u16 REF4 = 0x13;
inline constexpr vesh::u16 REF8 = 0x14;
inline constexpr vesh::u16 REF_UDATA = 0x15;
// The real form is stored in the entry ahead of the value, so the abbreviation alone does not tell
// the size.
inline constexpr vesh::u16 INDIRECT = 0x16;
inline constexpr vesh::u16 SEC_OFFSET = 0x17;
inline constexpr vesh::u16 EXPRLOC = 0x18;
inline constexpr vesh::u16 FLAG_PRESENT = 0x19;
inline constexpr vesh::u16 STRX = 0x1a;
inline constexpr vesh::u16 ADDRX = 0x1b;
inline constexpr vesh::u16 REF_SUP4 = 0x1c;
inline constexpr vesh::u16 STRP_SUP = 0x1d;
inline constexpr vesh::u16 DATA16 = 0x1e;
inline constexpr vesh::u16 LINE_STRP = 0x1f;
inline constexpr vesh::u16 REF_SIG8 = 0x20;
inline constexpr vesh::u16 IMPLICIT_CONST = 0x21;
inline constexpr vesh::u16 LOCLISTX = 0x22;
inline constexpr vesh::u16 RNGLISTX = 0x23;
inline constexpr vesh::u16 REF_SUP8 = 0x24;
inline constexpr vesh::u16 STRX1 = 0x25;
inline constexpr vesh::u16 STRX2 = 0x26;
inline constexpr vesh::u16 STRX3 = 0x27;
inline constexpr vesh::u16 STRX4 = 0x28;
inline constexpr vesh::u16 ADDRX1 = 0x29;
inline constexpr vesh::u16 ADDRX2 = 0x2a;
inline constexpr vesh::u16 ADDRX3 = 0x2b;
inline constexpr vesh::u16 ADDRX4 = 0x2c;
// The GNU forms do not fit in a byte, so form numbers need u16.
inline constexpr vesh::u16 GNU_ADDR_INDEX = 0x1f01;
inline constexpr vesh::u16 GNU_STR_INDEX = 0x1f02;
inline constexpr vesh::u16 GNU_REF_ALT = 0x1f20;
inline constexpr vesh::u16 GNU_STRP_ALT = 0x1f21;
}  // namespace form

namespace ut {
inline constexpr vesh::u8 COMPILE = 0x01;
inline constexpr vesh::u8 TYPE = 0x02;
inline constexpr vesh::u8 PARTIAL = 0x03;
inline constexpr vesh::u8 SKELETON = 0x04;
inline constexpr vesh::u8 SPLIT_COMPILE = 0x05;
inline constexpr vesh::u8 SPLIT_TYPE = 0x06;
}  // namespace ut

namespace lns {
// These meanings hold for numbers below the header's opcode base: with a base of 10, the bytes 10
// to 12 are special opcodes instead.
inline constexpr vesh::u8 COPY = 1;
inline constexpr vesh::u8 ADVANCE_PC = 2;
inline constexpr vesh::u8 ADVANCE_LINE = 3;
inline constexpr vesh::u8 SET_FILE = 4;
inline constexpr vesh::u8 SET_COLUMN = 5;
inline constexpr vesh::u8 NEGATE_STMT = 6;
inline constexpr vesh::u8 SET_BASIC_BLOCK = 7;
inline constexpr vesh::u8 CONST_ADD_PC = 8;
inline constexpr vesh::u8 FIXED_ADVANCE_PC = 9;
inline constexpr vesh::u8 SET_PROLOGUE_END = 10;
inline constexpr vesh::u8 SET_EPILOGUE_BEGIN = 11;
// run_program has no case for this one and steps over its argument using the count from the
// header.
inline constexpr vesh::u8 SET_ISA = 12;
}  // namespace lns

namespace lne {
inline constexpr vesh::u8 END_SEQUENCE = 1;
inline constexpr vesh::u8 SET_ADDRESS = 2;
inline constexpr vesh::u8 DEFINE_FILE = 3;
inline constexpr vesh::u8 SET_DISCRIMINATOR = 4;
}  // namespace lne

namespace lnct {
// As wide as the ULEB128 codes they are compared with, so a large code cannot be cut down to a
// known one.
inline constexpr vesh::u64 PATH = 1;
inline constexpr vesh::u64 DIRECTORY_INDEX = 2;
}  // namespace lnct

namespace rle {
inline constexpr vesh::u8 END_OF_LIST = 0;
inline constexpr vesh::u8 BASE_ADDRESSX = 1;
inline constexpr vesh::u8 STARTX_ENDX = 2;
inline constexpr vesh::u8 STARTX_LENGTH = 3;
// Both offsets are relative to the current base address, which is the unit's LOW_PC until a base
// entry replaces it.
inline constexpr vesh::u8 OFFSET_PAIR = 4;
inline constexpr vesh::u8 BASE_ADDRESS = 5;
inline constexpr vesh::u8 START_END = 6;
inline constexpr vesh::u8 START_LENGTH = 7;
}  // namespace rle

}  // namespace nusk::backtrace_vn::symbolize::dwarf
