// `FixedString<N>`: a string literal as a value, usable as a template
// argument.
//
// A class-type template parameter lets a string literal select a template
// specialisation, which is how a format string becomes a type whose static
// members hold its compiled record:
//
//   template <vesh::fmt::FixedString S> struct Named {};
//   Named<"hello"> n;   // S.chars is "hello", S.len() is 5
#pragma once

#include "vesh/primitives.hpp"

namespace vesh::fmt {

template <usize N>
struct FixedString {
  // The bytes of the literal with its terminating NUL. Public, as a
  // structural type must be.
  char chars[N]{};

  constexpr FixedString(const char (&text)[N]) {
    for (usize i = 0; i < N; ++i) chars[i] = text[i];
  }

  // The length without the terminator.
  static constexpr usize len() { return N - 1; }
};

}  // namespace vesh::fmt
