// `nusk::String`: owned, growable UTF-8 text, and the string module
// `nusk::string` (`Drain`, `FromUtf8Error`, `FromUtf16Error`).
//
//   nusk::String s("hello");
//   s.push_str(", wörld");
//   nusk::str view = s;                           // borrows the text
//   auto r = nusk::String::from_utf8(std::move(bytes));   // Err(FromUtf8Error) keeps the bytes
//
// The type is the heap layer's `pilv::String`; pilv/string.hpp documents it.
// Formatting into a new String is `nusk::fmt::format` (nusk/fmt.hpp).
#pragma once

#include "nusk/str.hpp"
#include "pilv/string.hpp"
#include "pilv/string/drain.hpp"
#include "pilv/string/from_utf16_error.hpp"
#include "pilv/string/from_utf8_error.hpp"

namespace nusk::string {
using pilv::string::Drain;
using pilv::string::FromUtf16Error;
using pilv::string::FromUtf8Error;
using pilv::string::String;
}  // namespace nusk::string

namespace nusk {
using string::String;
}  // namespace nusk
