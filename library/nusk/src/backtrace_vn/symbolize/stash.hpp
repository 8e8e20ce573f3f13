// Owned, zero-filled buffers that live as long as a mapping: the inflated
// copies of compressed debug sections, which the DWARF reader borrows like
// the sections it reads in place.
//
//   Stash stash;
//   vesh::Option<vesh::Slice<vesh::u8>> buf = stash.allocate(size);   // None when memory is short
//
// Allocation can fail without ending the process: a corrupt section may
// claim any size, and a symbolizer must not abort a program over it.
#pragma once

#include "pilv/vec.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::backtrace_vn::symbolize::stash {

class Stash {
 public:
  Stash() = default;
  Stash(Stash&&) = default;
  Stash& operator=(Stash&&) = delete;
  ~Stash();

  vesh::Option<vesh::Slice<vesh::u8>> allocate(vesh::usize size);

 private:
  pilv::Vec<void*> buffers_;
};

}  // namespace nusk::backtrace_vn::symbolize::stash
