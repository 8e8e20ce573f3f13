// `nusk::Slice<T>`, a borrowed run of elements, `nusk::ByteSlice`, the
// parameter of calls that take bytes, and the slice module `nusk::slice`.
//
//   int xs[] = {1, 2, 3};
//   nusk::Slice<const int> s(xs);
//   s.range(1, 3);                                   // elements 1 and 2
//   auto v = nusk::slice::to_owned(s);                // a nusk::Vec<int>, a copy
//   nusk::slice::memchr::memchr('a', bytes);          // the first 'a', or None
//   nusk::slice::sort_by_key(v, [](int x) { return -x; });   // stable; any contiguous range
//   nusk::slice::sort_unstable(v);                    // no allocation
//
// The types, the byte search and the unstable sorts are the freestanding
// layer's (vesh/slice.hpp, vesh/slice/byte_slice.hpp, vesh/slice/memchr.hpp,
// vesh/slice/sort.hpp); `to_owned`, `clone_into`, `repeat` and the stable
// sorts the heap layer's (pilv/slice/owned.hpp, pilv/slice/sort.hpp).
#pragma once

#include "pilv/slice/owned.hpp"
#include "pilv/slice/sort.hpp"
#include "vesh/slice.hpp"
#include "vesh/slice/byte_slice.hpp"
#include "vesh/slice/memchr.hpp"
#include "vesh/slice/sort.hpp"

namespace nusk::slice {

using pilv::slice::clone_into;
using pilv::slice::repeat;
using pilv::slice::sort;
using pilv::slice::sort_by;
using pilv::slice::sort_by_key;
using pilv::slice::to_owned;
using vesh::slice::sort_unstable;
using vesh::slice::sort_unstable_by;
using vesh::slice::sort_unstable_by_key;
using vesh::slice::ByteSlice;
using vesh::slice::from_raw_parts;
using vesh::slice::Index;
using vesh::slice::Slice;

namespace memchr {
using vesh::slice::memchr::memchr;
using vesh::slice::memchr::memrchr;
}  // namespace memchr

}  // namespace nusk::slice

namespace nusk {
using slice::ByteSlice;
using slice::Slice;
}  // namespace nusk
