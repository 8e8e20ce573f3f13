// One object file opened for symbolization: its ELF symbol table and its
// DWARF debug information (from the file itself or from a separate debug
// file found by build id), asked for what lies at an address.
//
//   auto mapping = nusk::backtrace_vn::symbolize::Mapping::open("/usr/bin/prog");
//   if (mapping.is_some()) {
//     mapping->find_frames(0x1139, [](const DebugFrame& f) {
//       // f.function: "_ZN2ns5twiceEi"; f.file: "/src/prog.cpp"; f.line: 5
//     });
//     auto sym = mapping->search_symtab(0x1139);   // the ELF symbol, if any
//   }
//
// Addresses are the object's own (its virtual addresses as linked), not
// those of a loaded copy. The file is mapped read-only and sections are
// borrowed from the mapping; compressed debug sections (SHF_COMPRESSED or
// ".zdebug_") are inflated into memory the mapping owns. Nothing here
// locks: the backtrace lock serialises the library's own callers, and a
// Mapping of one's own must not be used from two threads at once.
//
// Every read is bounded by the file: a truncated or corrupt object gives
// fewer answers or none, never a crash or a hang.
#pragma once

#include <type_traits>
#include <utility>

#include "nusk/path/path.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::backtrace_vn::symbolize {

// One function at an address, innermost inlined call first.
struct DebugFrame {
  // The raw (mangled, where the compiler recorded that) name.
  vesh::Option<vesh::Slice<const vesh::u8>> function;
  // Whether `function` is a linkage name rather than a plain one.
  bool linkage_name = false;
  // Whether this frame is a call inlined into the next one.
  bool inlined = false;
  vesh::Option<vesh::Slice<const vesh::u8>> file;
  // 0 when unknown, as the line table writes it.
  vesh::u32 line = 0;
  vesh::u32 column = 0;
  vesh::u32 discriminator = 0;
};

// An entry of the ELF symbol table.
struct SymtabSymbol {
  vesh::Slice<const vesh::u8> name;
  vesh::u64 address;
  vesh::u64 size;
};

namespace detail {

struct MappingInner;

struct FrameSink {
  void* data;
  void (*call)(void* data, const DebugFrame& frame);

  template <class F>
  static FrameSink of(F& f) {
    return FrameSink{static_cast<void*>(&f), [](void* d, const DebugFrame& frame) { (*static_cast<F*>(d))(frame); }};
  }
};

}  // namespace detail

class Mapping {
 public:
  // Maps the object at `path`. Its debug information may live in
  // `debug_dir`/.build-id/xx/yyyy.debug, named by its build id, when the
  // object itself has none. None when the file cannot be opened, mapped
  // or read as a 64-bit little-endian ELF file.
  VORN_EXPORT static vesh::Option<Mapping> open(path::Path path, path::Path debug_dir = "/usr/lib/debug");
  // An object already in memory, borrowed for the mapping's life; no
  // separate debug file is looked for.
  VORN_EXPORT static vesh::Option<Mapping> from_image(vesh::Slice<const vesh::u8> image);

  Mapping(Mapping&& other) noexcept : inner_(std::exchange(other.inner_, nullptr)) {}
  Mapping& operator=(Mapping&& other) noexcept {
    std::swap(inner_, other.inner_);
    return *this;
  }
  VORN_EXPORT ~Mapping();

  // Calls `each(const DebugFrame&)` for every function at `address`,
  // innermost first, from the debug information; returns how many. The
  // function the code belongs to (the last frame) takes the symbol table's
  // name for the address when the debug information has no linkage name
  // for it: a compiler writes the symbol in full where the debug
  // information may give only the short name. The frames borrow from the
  // mapping.
  template <class F>
  vesh::usize find_frames(vesh::u64 address, F&& each) {
    return find_frames_erased(address, detail::FrameSink::of(each));
  }

  // The symbol whose span holds `address` (its end included; a symbol of
  // size 0 only at its own address), among function and object symbols
  // of .symtab, or of .dynsym when there is no .symtab.
  VORN_EXPORT vesh::Option<SymtabSymbol> search_symtab(vesh::u64 address) const;

  // Whether the object (or its debug file) had debug information.
  VORN_EXPORT bool has_debug_info() const;

 private:
  explicit Mapping(detail::MappingInner* inner) : inner_(inner) {}
  VORN_EXPORT vesh::usize find_frames_erased(vesh::u64 address, detail::FrameSink sink);

  detail::MappingInner* inner_;
};

}  // namespace nusk::backtrace_vn::symbolize
