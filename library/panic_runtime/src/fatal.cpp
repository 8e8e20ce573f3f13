#include "fatal.hpp"

#include "nusk/sys_common/util.hpp"
#include "pilv/alloc/global.hpp"
#include "vesh/alloc/layout.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/str.hpp"


namespace panic_runtime::detail {

void fatal_runtime_error(const char* message) {
  const vesh::str pieces[] = {vesh::str(message)};
  nusk::sys_common::util::abort(vesh::fmt::Arguments::new_const(pieces));
}

// The exception object and its payload live in the library's heap like
// every other block.
void* alloc(vesh::usize size, vesh::usize align) { return __vorn_alloc(size, align); }

void dealloc(void* ptr, vesh::usize size, vesh::usize align) {
  __vorn_dealloc(static_cast<vesh::u8*>(ptr), size, align);
}

void handle_alloc_error(vesh::usize size, vesh::usize align) {
  pilv::alloc::handle_alloc_error(vesh::alloc::Layout::from_size_align_unchecked(size, align));
}

}  // namespace panic_runtime::detail
