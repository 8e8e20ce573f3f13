// `nusk::Slice<T>`, a borrowed run of elements, `nusk::ByteSlice`, the
// parameter of calls that take bytes, and the slice module `nusk::slice`.
//
//   int xs[] = {1, 2, 3};
//   nusk::Slice<const int> s(xs);
//   s.range(1, 3);                                   // elements 1 and 2
//   auto v = nusk::slice::to_owned(s);                // a nusk::Vec<int>, a copy
//   nusk::slice::memchr::memchr('a', bytes);          // the first 'a', or None
//
// The types and the byte search are the freestanding layer's (vesh/slice.hpp,
// vesh/slice/byte_slice.hpp, vesh/slice/memchr.hpp); `to_owned`,
// `clone_into` and `repeat` the heap layer's (pilv/slice/owned.hpp).
#pragma once

#include "pilv/slice/owned.hpp"
#include "vesh/slice.hpp"
#include "vesh/slice/byte_slice.hpp"
#include "vesh/slice/memchr.hpp"

namespace nusk::slice {

using pilv::slice::clone_into;
using pilv::slice::repeat;
using pilv::slice::to_owned;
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
