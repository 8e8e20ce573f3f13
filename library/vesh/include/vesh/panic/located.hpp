// `Located<T>`: a value that remembers where it was written.
//
// Operators cannot take a defaulted `Location` argument, so an operator that
// may panic takes its right operand as a `Located<T>`: the implicit
// conversion runs at the call site and records it.
//
//   Duration operator+(Duration lhs, vesh::panic::Located<Duration> rhs);
//   a + b;   // a panic reports this line
#pragma once

#include "vesh/panic/location.hpp"

namespace vesh::panic {

template <class T>
struct Located {
  T value;
  Location location;
  constexpr Located(T v, Location loc = Location::caller()) : value(v), location(loc) {}
};

}  // namespace vesh::panic
