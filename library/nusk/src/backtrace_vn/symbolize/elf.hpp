// The ELF view of one mapped object file: its section table, its symbol
// table sorted by address, its build id, and its sections by name, with
// compressed debug sections inflated into the mapping's stash.
//
//   elf::Object object;
//   if (!elf::Object::parse(bytes, object)) return;   // not a usable ELF file
//   vesh::Option<Bytes> info = object.section(stash, ".debug_info");
//   vesh::Option<SymtabSymbol> sym = object.search_symtab(address);
//
// Only 64-bit little-endian files of version 1 are read. Every header,
// table and string is checked against the file's bounds before it is used;
// a file that fails the checks is not usable.
#pragma once

#include <elf.h>

#include "nusk/backtrace_vn/symbolize/mapping.hpp"
#include "pilv/vec.hpp"
#include "stash.hpp"
#include "vesh/option.hpp"
#include "vesh/str.hpp"

namespace nusk::backtrace_vn::symbolize::elf {

using Bytes = vesh::Slice<const vesh::u8>;

struct ParsedSym {
  vesh::u64 address;
  vesh::u64 size;
  // Offset of the name in the symbol string table.
  vesh::u32 name;
  // Place in the symbol table, which orders aliases.
  vesh::u32 index;
};

class Object {
 public:
  static bool parse(Bytes data, Object& out);

  // The contents of the section named `name`: borrowed from the file, or
  // inflated into `stash` when compressed. For a ".debug_" name missing in
  // the file, its ".zdebug_" form is tried. None when there is no such
  // section or it cannot be read.
  vesh::Option<Bytes> section(stash::Stash& stash, vesh::str name) const;
  bool has_section(vesh::str name) const { return find_section(name) != nullptr; }

  vesh::Option<SymtabSymbol> search_symtab(vesh::u64 address) const;

  // The bytes of the NT_GNU_BUILD_ID note, if the file has one.
  vesh::Option<Bytes> build_id() const;

 private:
  const Elf64_Shdr* find_section(vesh::str name) const;
  Bytes section_name(const Elf64_Shdr& header) const;
  // The file bytes of a section; false when they lie outside the file.
  bool section_data(const Elf64_Shdr& header, Bytes& out) const;

  Bytes data_;
  pilv::Vec<Elf64_Shdr> sections_;
  Bytes section_names_;
  Bytes strtab_;
  pilv::Vec<ParsedSym> syms_;
};

}  // namespace nusk::backtrace_vn::symbolize::elf
