// `CStringArray`: C strings and the NULL-terminated array of pointers to
// them that exec and posix_spawn take, as a child's environment block.
//
//   using nusk::sys::unix::process::process_common::CStringArray;
//   CStringArray block = CStringArray::with_capacity(2);
//   block.push(VORN_TRY(nusk::ffi::CString::new_("A=1")));
//   block.push(VORN_TRY(nusk::ffi::CString::new_("B=2")));
//   ::execve(path, argv, block.as_ptr());   // {"A=1", "B=2", NULL}
//
// Each string owns a heap block of its own, so the pointers stay valid when
// the array grows or moves.
#pragma once

#include <utility>

#include "nusk/ffi/c_string.hpp"
#include "pilv/vec.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::sys::unix::process::process_common {

class CStringArray {
 public:
  // Room for `capacity` strings and the terminating null.
  static CStringArray with_capacity(vesh::usize capacity) {
    CStringArray a;
    a.items_.reserve_exact(capacity);
    a.ptrs_.reserve_exact(capacity + 1);
    a.ptrs_.push(nullptr);
    return a;
  }

  // The new string's pointer takes the place of the terminating null, and a
  // new null follows it.
  void push(ffi::CString item) {
    ptrs_.as_mut_ptr()[ptrs_.len() - 1] = item.as_ptr();
    ptrs_.push(nullptr);
    items_.push(std::move(item));
  }

  vesh::usize len() const { return items_.len(); }
  vesh::Slice<const ffi::CString> items() const& { return items_.as_slice(); }
  vesh::Slice<const ffi::CString> items() && = delete;
  // The pointers, ending in null, in the type the C calls take.
  char* const* as_ptr() const& { return const_cast<char* const*>(ptrs_.as_ptr()); }
  char* const* as_ptr() && = delete;

 private:
  CStringArray() = default;

  pilv::Vec<ffi::CString> items_;
  pilv::Vec<const char*> ptrs_;
};

}  // namespace nusk::sys::unix::process::process_common
