// Opening an object for symbolization: the mapping of its file (and of its
// separate debug file), the ELF views, the inflated sections and the DWARF
// context, which live and die together.

#include "nusk/backtrace_vn/symbolize/mapping.hpp"

#include <utility>

#include "dwarf/context.hpp"
#include "elf.hpp"
#include "mmap.hpp"
#include "nusk/path/path_buf.hpp"
#include "nusk/sys/unix/fs/file.hpp"
#include "nusk/sys/unix/fs/open_options.hpp"
#include "pilv/boxed.hpp"
#include "stash.hpp"

namespace nusk::backtrace_vn::symbolize {

using vesh::u64;
using vesh::u8;
using vesh::usize;
using Inner = detail::MappingInner;

struct detail::MappingInner {
  mmap::Mmap map;
  mmap::Mmap debug_map;
  stash::Stash stash;
  elf::Object object;
  // The object whose sections hold the debug information: `object` itself
  // or the separate debug file.
  elf::Object debug_object;
  bool has_debug_info = false;
  vesh::Option<dwarf::Context> context;
};

namespace {

vesh::Option<mmap::Mmap> map_file(path::Path path) {
  sys::unix::fs::OpenOptions options;
  options.read(true);
  auto file = sys::unix::fs::File::open(path, options);
  if (file.is_err()) return vesh::None;
  auto attr = file->file_attr();
  if (attr.is_err() || attr->size() > vesh::USIZE_MAX / 2) return vesh::None;
  // The descriptor closes when `file` goes; the mapping stays.
  return mmap::Mmap::map(file->fd().raw(), static_cast<usize>(attr->size()));
}

bool carries_debug_info(const elf::Object& object) {
  return object.has_section(".debug_info") || object.has_section(".zdebug_info");
}

// "<debug_dir>/.build-id/ab/cdef....debug" for build id ab cd ef ...
path::PathBuf debug_file_path(path::Path debug_dir, vesh::Slice<const u8> id) {
  static constexpr char HEX[] = "0123456789abcdef";
  pilv::Vec<u8> name;
  auto hex = [&](u8 b) {
    name.push(static_cast<u8>(HEX[b >> 4]));
    name.push(static_cast<u8>(HEX[b & 15]));
  };
  const char* build_id = ".build-id/";
  for (const char* c = build_id; *c != 0; ++c) name.push(static_cast<u8>(*c));
  hex(id.as_ptr()[0]);
  name.push('/');
  for (usize i = 1; i < id.len(); ++i) hex(id.as_ptr()[i]);
  for (const char* c = ".debug"; *c != 0; ++c) name.push(static_cast<u8>(*c));
  return debug_dir.join(path::Path(ffi::OsStr::from_bytes(name.as_slice())));
}

// Builds the context from whichever object has the debug sections.
void load_debug_info(detail::MappingInner& in) {
  const elf::Object& o = in.debug_object;
  auto get = [&](vesh::str name) { return o.section(in.stash, name).unwrap_or(elf::Bytes()); };
  dwarf::Sections s;
  s.debug_abbrev = get(".debug_abbrev");
  s.debug_addr = get(".debug_addr");
  s.debug_info = get(".debug_info");
  s.debug_line = get(".debug_line");
  s.debug_line_str = get(".debug_line_str");
  s.debug_ranges = get(".debug_ranges");
  s.debug_rnglists = get(".debug_rnglists");
  s.debug_str = get(".debug_str");
  s.debug_str_offsets = get(".debug_str_offsets");
  in.context = vesh::Some(dwarf::Context(s));
  in.has_debug_info = !in.context->is_empty();
}

}  // namespace

vesh::Option<Mapping> Mapping::open(path::Path path, path::Path debug_dir) {
  vesh::Option<mmap::Mmap> map = map_file(path);
  if (map.is_none()) return vesh::None;
  pilv::Box<Inner> inner = pilv::Box<Inner>::make();
  inner->map = std::move(*map);
  if (!elf::Object::parse(inner->map.bytes(), inner->object)) return vesh::None;
  elf::Object::parse(inner->map.bytes(), inner->debug_object);
  if (!carries_debug_info(inner->object)) {
    vesh::Option<elf::Bytes> id = inner->object.build_id();
    if (id.is_some()) {
      const path::PathBuf debug_path = debug_file_path(debug_dir, *id);
      vesh::Option<mmap::Mmap> debug = map_file(debug_path.as_path());
      elf::Object debug_object;
      if (debug.is_some() && elf::Object::parse(debug->bytes(), debug_object) && carries_debug_info(debug_object)) {
        inner->debug_map = std::move(*debug);
        elf::Object::parse(inner->debug_map.bytes(), inner->debug_object);
      }
    }
  }
  load_debug_info(*inner);
  return Mapping(pilv::Box<Inner>::into_raw(std::move(inner)));
}

vesh::Option<Mapping> Mapping::from_image(vesh::Slice<const u8> image) {
  pilv::Box<Inner> inner = pilv::Box<Inner>::make();
  inner->map = mmap::Mmap::borrowed(image);
  if (!elf::Object::parse(inner->map.bytes(), inner->object)) return vesh::None;
  elf::Object::parse(inner->map.bytes(), inner->debug_object);
  load_debug_info(*inner);
  return Mapping(pilv::Box<Inner>::into_raw(std::move(inner)));
}

Mapping::~Mapping() {
  if (inner_ != nullptr) pilv::Box<Inner>::from_raw(inner_);
}

bool Mapping::has_debug_info() const { return inner_ != nullptr && inner_->has_debug_info; }

vesh::Option<SymtabSymbol> Mapping::search_symtab(u64 address) const {
  if (inner_ == nullptr) return vesh::None;
  vesh::Option<SymtabSymbol> sym = inner_->object.search_symtab(address);
  // A separate debug file keeps the full symbol table that a stripped
  // object lost.
  if (sym.is_none() && inner_->debug_map.bytes().len() != 0) sym = inner_->debug_object.search_symtab(address);
  return sym;
}

usize Mapping::find_frames_erased(u64 address, detail::FrameSink sink) {
  if (inner_ == nullptr || inner_->context.is_none()) return 0;
  // The function the code belongs to (the outermost frame) takes the
  // symbol table's name when the debug information gives it only a plain
  // one: the compiler records no linkage name for functions of internal
  // linkage, and the symbol's name says more ("ns::helper(int)", not
  // "helper").
  auto each = [&](const DebugFrame& frame) {
    if (!frame.inlined && !frame.linkage_name) {
      vesh::Option<SymtabSymbol> sym = search_symtab(address);
      if (sym.is_some()) {
        DebugFrame named = frame;
        named.function = vesh::Some(sym->name);
        named.linkage_name = true;
        sink.call(sink.data, named);
        return;
      }
    }
    sink.call(sink.data, frame);
  };
  return inner_->context->find_frames(address, detail::FrameSink::of(each));
}

}  // namespace nusk::backtrace_vn::symbolize
