// The process's symbolization state: the loaded objects, listed once, and
// the mappings of the four objects used most recently.

#include <link.h>

#include <utility>

#include "nusk/backtrace_vn/symbolize.hpp"
#include "nusk/backtrace_vn/symbolize/mapping.hpp"
#include "nusk/ffi/os_str.hpp"
#include "nusk/path/path.hpp"
#include "nusk/path/path_buf.hpp"
#include "nusk/sys/unix/fs/readlink.hpp"
#include "pilv/vec.hpp"

namespace nusk::backtrace_vn::symbolize {

namespace {

using vesh::u64;
using vesh::u8;
using vesh::usize;

struct LibrarySegment {
  u64 stated_virtual_memory_address;
  u64 len;
};

struct Library {
  // The object's path; empty when it could not be found.
  pilv::Vec<u8> name;
  pilv::Vec<LibrarySegment> segments;
  u64 bias;
};

// A parsed object costs a file mapping and its contexts: four cover the
// objects a typical stack crosses (the program, this library, the C and
// C++ runtimes).
constexpr usize MAPPINGS_CACHE_SIZE = 4;

struct Cache {
  pilv::Vec<Library> libraries;
  struct Entry {
    usize library;
    Mapping mapping;
  };
  // Most recently used first.
  pilv::Vec<Entry> mappings;
};

// Created on the first resolution and never freed: other threads'
// backtraces, exit handlers and late panics may still use it. Guarded by
// the backtrace lock.
constinit Cache* CACHE = nullptr;

pilv::Vec<u8> current_exe() {
  auto target = sys::unix::fs::readlink("/proc/self/exe");
  if (target.is_err()) return pilv::Vec<u8>();
  return pilv::Vec<u8>::from(target->as_bytes());
}

int add_library(struct dl_phdr_info* info, size_t, void* data) {
  pilv::Vec<Library>& libraries = *static_cast<pilv::Vec<Library>*>(data);
  Library library{pilv::Vec<u8>(), pilv::Vec<LibrarySegment>(), static_cast<u64>(info->dlpi_addr)};
  const char* name = info->dlpi_name;
  if (name != nullptr && name[0] != 0) {
    for (const char* c = name; *c != 0; ++c) library.name.push(static_cast<u8>(*c));
  } else if (libraries.is_empty()) {
    // The program itself is listed first, without a name.
    library.name = current_exe();
  }
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
    library.segments.push(LibrarySegment{info->dlpi_phdr[i].p_vaddr, info->dlpi_phdr[i].p_memsz});
  libraries.push(std::move(library));
  return 0;
}

Cache& cache() {
  if (CACHE == nullptr) {
    CACHE = new Cache();
    dl_iterate_phdr(&add_library, &CACHE->libraries);
  }
  return *CACHE;
}

// The mapping of library `index`, made if needed and moved to the front.
Mapping* mapping_for(Cache& c, usize index) {
  for (usize i = 0; i < c.mappings.len(); ++i) {
    if (c.mappings.as_ptr()[i].library != index) continue;
    if (i != 0) {
      Cache::Entry entry = c.mappings.remove(i);
      c.mappings.insert(0, std::move(entry));
    }
    return &c.mappings.as_mut_ptr()[0].mapping;
  }
  const Library& library = c.libraries.as_ptr()[index];
  if (library.name.is_empty()) return nullptr;
  vesh::Option<Mapping> made = Mapping::open(path::Path(ffi::OsStr::from_bytes(library.name.as_slice())));
  if (made.is_none()) return nullptr;
  if (c.mappings.len() == MAPPINGS_CACHE_SIZE) c.mappings.pop();
  c.mappings.insert(0, Cache::Entry{index, std::move(*made)});
  return &c.mappings.as_mut_ptr()[0].mapping;
}

}  // namespace

void detail::resolve_erased(void* address, void* data, void (*each)(void* data, const Symbol& symbol)) {
  const u64 addr = reinterpret_cast<usize>(address);
  Cache& c = cache();
  usize found = c.libraries.len();
  for (usize i = 0; i < c.libraries.len() && found == c.libraries.len(); ++i) {
    const Library& library = c.libraries.as_ptr()[i];
    for (const LibrarySegment& segment : library.segments) {
      // Wrapping arithmetic, as the loader computes addresses.
      const u64 start = library.bias + segment.stated_virtual_memory_address;
      if (addr - start < segment.len) {
        found = i;
        break;
      }
    }
  }
  if (found == c.libraries.len()) return;
  const u64 object_address = addr - c.libraries.as_ptr()[found].bias;
  Mapping* mapping = mapping_for(c, found);
  if (mapping == nullptr) return;
  void* object_pointer = reinterpret_cast<void*>(static_cast<usize>(object_address));
  const usize frames = mapping->find_frames(object_address, [&](const DebugFrame& f) {
    each(data, Symbol::frame(object_pointer, f.file, f.line, f.column, f.function));
  });
  if (frames > 0) return;
  vesh::Option<SymtabSymbol> sym = mapping->search_symtab(object_address);
  if (sym.is_some()) each(data, Symbol::symtab(sym->name));
}

}  // namespace nusk::backtrace_vn::symbolize
