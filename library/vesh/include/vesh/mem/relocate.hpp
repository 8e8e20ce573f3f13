// Whether a type may be relocated bitwise: an object moved to a new address
// by copying its bytes, the old bytes then forgotten without running a
// destructor for them. Algorithms that shuffle elements (the sorts) move
// such elements with memcpy instead of their move operations.
//
//   static_assert(vesh::mem::is_trivially_relocatable<int>);
//   // A type of this library that holds no pointer into itself says so
//   // where it is defined:
//   namespace vesh::mem {
//   template <class T>
//   inline constexpr bool is_trivially_relocatable<pilv::vec::Vec<T>> = true;
//   }
//
// True by default only for trivially copyable types: a C++ type the library
// does not know may point into itself (a std::string keeps short text in
// place and points at it), so only the type's own header may claim more.
#pragma once

#include <type_traits>

namespace vesh::mem {

template <class T>
inline constexpr bool is_trivially_relocatable = std::is_trivially_copyable_v<T>;

}  // namespace vesh::mem
