/*
 * Decodes the section headers and symbols of an ELF image once, in parse, and answers later
 * queries from what it kept. parse copies the section headers, finds the section name table, then
 * picks one symbol table and sorts its function and object entries by address. The other methods
 * only read those fields, so parse has to succeed before they are of use. Names, notes and plain
 * section contents are views into the caller's bytes, and inflated contents are views into the
 * stash, so both must outlive the results.
 */
#include "elf.hpp"

#include <cstring>

#include "inflate.hpp"
#include "vesh/slice/sort.hpp"

namespace nusk::backtrace_vn::symbolize::elf {

using vesh::u32;
using vesh::u64;
using vesh::u8;
using vesh::usize;

namespace {

// DEFLATE never expands data by more than about 1032 to 1; a larger
// claim is a corrupt header, refused before any memory is asked for.
constexpr u64 MAX_INFLATE_RATIO = 1100;

// The length is compared with what is left after the offset, so a huge offset plus length cannot
// wrap: in 100 bytes, offset 90 with length 20 fails because only 10 remain. A zero length at the
// very end passes and gives an empty view.
bool range(Bytes data, u64 offset, u64 length, Bytes& out) {
  if (offset > data.len() || length > data.len() - offset) return false;
  out = Bytes(data.as_ptr() + offset, static_cast<usize>(length));
  return true;
}

// The closing nul has to lie inside the table, so a name cut off by the table's end is refused
// instead of being read past it. The result leaves the nul out.
bool string_at(Bytes table, u64 offset, Bytes& out) {
  if (offset >= table.len()) return false;
  const u8* start = table.as_ptr() + offset;
  const void* nul = std::memchr(start, 0, table.len() - offset);
  if (nul == nullptr) return false;
  out = Bytes(start, static_cast<usize>(static_cast<const u8*>(nul) - start));
  return true;
}

bool equals(Bytes bytes, const char* text, usize len) {
  return bytes.len() == len && (len == 0 || std::memcmp(bytes.as_ptr(), text, len) == 0);
}

vesh::Option<Bytes> inflate_into(stash::Stash& stash, Bytes compressed, u64 size) {
  // A claimed size of 1100000 passes with 1000 compressed bytes and is refused with 999.
  if (size / MAX_INFLATE_RATIO > compressed.len() || size > vesh::USIZE_MAX / 2) return vesh::None;
  vesh::Option<vesh::Slice<u8>> buffer = stash.allocate(static_cast<usize>(size));
  if (buffer.is_none()) return vesh::None;
  if (!inflate::zlib(compressed, *buffer)) return vesh::None;
  return Bytes(buffer->as_ptr(), buffer->len());
}

}  // namespace

bool Object::parse(Bytes data, Object& out) {
  out = Object();
  out.data_ = data;
  Elf64_Ehdr eh;
  if (data.len() < sizeof eh) return false;
  std::memcpy(&eh, data.as_ptr(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_ident[EI_VERSION] != EV_CURRENT)
    return false;
  if (eh.e_shoff == 0) return true;  // no sections: nothing to read, but a valid object
  if (eh.e_shentsize != sizeof(Elf64_Shdr)) return false;

  Elf64_Shdr first;
  Bytes first_bytes;
  if (!range(data, eh.e_shoff, sizeof first, first_bytes)) return false;
  std::memcpy(&first, first_bytes.as_ptr(), sizeof first);
  // More sections than the header fields hold: the count is in the first
  // section's size, the name table's index in its link.
  u64 count = eh.e_shnum != 0 ? eh.e_shnum : first.sh_size;
  u64 names_index = eh.e_shstrndx != SHN_XINDEX ? eh.e_shstrndx : first.sh_link;
  // Bounding the count by the bytes after e_shoff keeps the multiplication below from wrapping and
  // the reservation in proportion to the file. The subtraction cannot wrap, because the first
  // header was already found to be in range.
  if (count > (data.len() - eh.e_shoff) / sizeof(Elf64_Shdr)) return false;
  Bytes table;
  if (!range(data, eh.e_shoff, count * sizeof(Elf64_Shdr), table)) return false;
  out.sections_ = pilv::Vec<Elf64_Shdr>::with_capacity(static_cast<usize>(count));
  for (u64 i = 0; i < count; ++i) {
    Elf64_Shdr sh;
    // Copied out rather than cast in place, since e_shoff comes from the file and need not suit
    // the struct's alignment.
    std::memcpy(&sh, table.as_ptr() + i * sizeof sh, sizeof sh);
    out.sections_.push(sh);
  }
  // Without a name table section_names_ stays empty, and section_name then gives an empty name for
  // every section.
  if (names_index != SHN_UNDEF) {
    if (names_index >= count) return false;
    if (!out.section_data(out.sections_.as_ptr()[names_index], out.section_names_)) return false;
  }

  // Function and object symbols of .symtab, or of .dynsym without one.
  const Elf64_Shdr* symtab = nullptr;
  // A table too small for one entry is passed over, so an empty .symtab still lets .dynsym be
  // used. With several candidates the last one wins.
  for (const Elf64_Shdr& sh : out.sections_)
    if (sh.sh_type == SHT_SYMTAB && sh.sh_size >= sizeof(Elf64_Sym)) symtab = &sh;
  if (symtab == nullptr)
    for (const Elf64_Shdr& sh : out.sections_)
      if (sh.sh_type == SHT_DYNSYM && sh.sh_size >= sizeof(Elf64_Sym)) symtab = &sh;
  if (symtab != nullptr) {
    Bytes syms;
    if (!out.section_data(*symtab, syms)) return false;
    if (symtab->sh_link >= count) return false;
    if (!out.section_data(out.sections_.as_ptr()[symtab->sh_link], out.strtab_)) return false;
    const usize n = syms.len() / sizeof(Elf64_Sym);
    // ParsedSym keeps the index in 32 bits, so a larger table would make the cast below lose bits.
    if (n > 0xffffffffu) return false;
    for (usize i = 0; i < n; ++i) {
      Elf64_Sym sym;
      std::memcpy(&sym, syms.as_ptr() + i * sizeof sym, sizeof sym);
      const unsigned type = ELF64_ST_TYPE(sym.st_info);
      // Undefined symbols are defined in some other object and have no code or data here for an
      // address to match.
      if ((type != STT_FUNC && type != STT_OBJECT) || sym.st_shndx == SHN_UNDEF) continue;
      out.syms_.push(ParsedSym{sym.st_value, sym.st_size, sym.st_name, static_cast<u32>(i)});
    }
    // A lookup takes the last entry at an address; aliases are ordered so
    // that it is the first of them in the table, the one binutils names
    // too (the complete-object destructor "D1" before the base-object "D2").
    vesh::slice::sort_unstable_by(out.syms_, [](const ParsedSym& a, const ParsedSym& b) {
      return a.address != b.address ? a.address < b.address : a.index > b.index;
    });
  }
  return true;
}

// A NOBITS section takes up no room in the file, so its offset and size are not checked against
// the file and it reads as empty.
bool Object::section_data(const Elf64_Shdr& header, Bytes& out) const {
  if (header.sh_type == SHT_NOBITS) {
    out = Bytes();
    return true;
  }
  return range(data_, header.sh_offset, header.sh_size, out);
}

Bytes Object::section_name(const Elf64_Shdr& header) const {
  Bytes name;
  if (!string_at(section_names_, header.sh_name, name)) return Bytes();
  return name;
}

// Gives the first match in table order. The pointer goes into sections_, so it is good only until
// the object is parsed again or destroyed.
const Elf64_Shdr* Object::find_section(vesh::str name) const {
  for (const Elf64_Shdr& sh : sections_)
    if (equals(section_name(sh), reinterpret_cast<const char*>(name.as_ptr()), name.len())) return &sh;
  return nullptr;
}

// Looks for the exact name first. Once that section exists its outcome is final: a failure to read
// it gives None without trying the ".zdebug_" form.
vesh::Option<Bytes> Object::section(stash::Stash& stash, vesh::str name) const {
  if (const Elf64_Shdr* sh = find_section(name)) {
    const bool compressed = (sh->sh_flags & SHF_COMPRESSED) != 0;
    if (sh->sh_type == SHT_NOBITS) {
      if (compressed) return vesh::None;
      return Bytes();
    }
    Bytes data;
    if (!section_data(*sh, data)) return vesh::None;
    if (!compressed) return data;
    Elf64_Chdr ch;
    if (data.len() <= 23) return vesh::None;
    std::memcpy(&ch, data.as_ptr(), sizeof ch);
    if (ch.ch_type != ELFCOMPRESS_ZLIB) return vesh::None;
    return inflate_into(stash, Bytes(data.as_ptr() + sizeof ch, data.len() - sizeof ch), ch.ch_size);
  }

  // The GNU form: ".zdebug_name" holding "ZLIB", the size as eight
  // big-endian bytes, then the stream.
  static constexpr char prefix[] = ".debug_";
  constexpr usize prefix_len = sizeof prefix - 1;
  if (name.len() < prefix_len || std::memcmp(name.as_ptr(), prefix, prefix_len) != 0) return vesh::None;
  char zname[64];
  if (name.len() + 1 >= sizeof zname) return vesh::None;
  zname[0] = '.';
  zname[1] = 'z';
  // The copy skips the leading dot already written: ".debug_info" has 11 characters, 10 of them
  // are copied behind ".z", and ".zdebug_info" has 12.
  std::memcpy(zname + 2, name.as_ptr() + 1, name.len() - 1);
  const Elf64_Shdr* sh = find_section(vesh::str::from_utf8_unchecked(reinterpret_cast<const u8*>(zname), name.len() + 1));
  if (sh == nullptr) return vesh::None;
  Bytes data;
  if (!section_data(*sh, data) || data.len() < 12) return vesh::None;
  const u8* p = data.as_ptr();
  // Comparing eight bytes also requires the upper half of the size to be zero, so sizes of 4 GiB
  // and more are refused and the last four bytes hold the whole value. For example, 00 01 00 00
  // gives 65536.
  if (std::memcmp(p, "ZLIB\0\0\0\0", 8) != 0) return vesh::None;
  const u64 size = (u64{p[8]} << 24) | (u64{p[9]} << 16) | (u64{p[10]} << 8) | u64{p[11]};
  return inflate_into(stash, Bytes(p + 12, data.len() - 12), size);
}

// Finds the first entry above the address and steps back one. With entries at 0x10, 0x20, 0x20 and
// 0x30, address 0x25 moves lo to 3, and entry 2, the last one at 0x20, is taken. This relies on
// the order parse sorted into.
vesh::Option<SymtabSymbol> Object::search_symtab(u64 address) const {
  const ParsedSym* syms = syms_.as_ptr();
  usize lo = 0, hi = syms_.len();
  while (lo < hi) {
    const usize mid = lo + (hi - lo) / 2;
    if (syms[mid].address <= address)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0) return vesh::None;
  const ParsedSym& sym = syms[lo - 1];
  // The end is inclusive; the addition cannot wrap past a real address.
  if (address - sym.address > sym.size) return vesh::None;
  Bytes name;
  if (!string_at(strtab_, sym.name, name)) return vesh::None;
  return SymtabSymbol{name, sym.address, sym.size};
}

vesh::Option<Bytes> Object::build_id() const {
  for (const Elf64_Shdr& sh : sections_) {
    if (sh.sh_type != SHT_NOTE) continue;
    Bytes notes;
    if (!section_data(sh, notes)) continue;
    u64 at = 0;
    // The check at the end of the loop keeps `at` within the notes, so this subtraction cannot
    // wrap.
    while (notes.len() - at >= sizeof(Elf64_Nhdr)) {
      Elf64_Nhdr nh;
      std::memcpy(&nh, notes.as_ptr() + at, sizeof nh);
      at += sizeof nh;
      // Name and descriptor are each padded to four bytes: a size of 5 takes 8, and 20 stays 20.
      // Widening to 64 bits first keeps a size near the 32-bit limit from wrapping to zero.
      const u64 name_size = (u64{nh.n_namesz} + 3) & ~u64{3};
      const u64 desc_size = (u64{nh.n_descsz} + 3) & ~u64{3};
      Bytes name, desc;
      // The descriptor is checked by its unpadded size, so a build id at the very end is found
      // even when its padding is absent. A malformed note ends this section only, and the next
      // note section is still tried.
      if (!range(notes, at, nh.n_namesz, name) || !range(notes, at + name_size, nh.n_descsz, desc)) break;
      if (nh.n_type == NT_GNU_BUILD_ID && equals(name, "GNU\0", 4) && !desc.is_empty()) return desc;
      if (name_size + desc_size > notes.len() - at) break;
      at += name_size + desc_size;
    }
  }
  return vesh::None;
}

}  // namespace nusk::backtrace_vn::symbolize::elf
