// The allocation module `nusk::alloc`: `Layout`, the global allocator's
// typed entry points and `Global` handle, the allocation-error hook and the
// system allocator.
//
//   auto layout = nusk::alloc::Layout::array<nusk::u32>(100).unwrap();
//   nusk::u8* p = nusk::alloc::alloc(layout);
//   if (p == nullptr) nusk::alloc::handle_alloc_error(layout);   // never returns
//   nusk::alloc::dealloc(p, layout);
//   nusk::alloc::set_alloc_error_hook(report);   // what runs before the abort
//
// `Layout`, `LayoutErr` and `AllocError` are the freestanding layer's
// (vesh/alloc/), the entry points the heap layer's (pilv/alloc/global.hpp);
// the hook and `System` belong here (nusk/alloc/hook.hpp,
// nusk/alloc/system.hpp).
#pragma once

#include "nusk/alloc/hook.hpp"
#include "nusk/alloc/system.hpp"
#include "pilv/alloc/global.hpp"
#include "vesh/alloc/alloc_error.hpp"
#include "vesh/alloc/layout.hpp"

namespace nusk::alloc {

using pilv::alloc::alloc;
using pilv::alloc::alloc_zeroed;
using pilv::alloc::dealloc;
using pilv::alloc::Global;
using pilv::alloc::handle_alloc_error;
using pilv::alloc::realloc;
using vesh::alloc::AllocError;
using vesh::alloc::Layout;
using vesh::alloc::LayoutErr;

}  // namespace nusk::alloc
