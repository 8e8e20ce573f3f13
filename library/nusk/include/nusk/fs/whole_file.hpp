// A whole file in one call: `fs::read`, `fs::read_to_string`, `fs::write`.
//
//   nusk::Vec<nusk::u8> bytes = VORN_TRY(nusk::fs::read("image.png"));
//   nusk::String text = VORN_TRY(nusk::fs::read_to_string("notes.txt"));   // InvalidData unless UTF-8
//   VORN_TRY(nusk::fs::write("out.txt", "hello\n"));                       // creates or truncates
//
// Reading asks the file's size first and reserves one byte more, so a file
// whose size the kernel reports correctly is read without the vector ever
// growing; files that report no size (most of /proc) are read to their end
// all the same. Writing opens with write, create and truncate (mode 0666
// before the umask) and writes every byte; a failing close is not reported.
#pragma once

#include <string_view>
#include <type_traits>

#include "nusk/io/error.hpp"
#include "nusk/path/path.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace nusk::fs {

namespace detail {
VORN_EXPORT io::Result<pilv::Vec<vesh::u8>> read(path::Path path);
VORN_EXPORT io::Result<pilv::String> read_to_string(path::Path path);
VORN_EXPORT io::Result<void> write(path::Path path, vesh::Slice<const vesh::u8> contents);

// The bytes of what fs::write accepts: a byte slice or vector, text, a
// std::string or std::string_view.
template <class C>
vesh::Slice<const vesh::u8> contents_bytes(const C& c) {
  if constexpr (std::is_convertible_v<const C&, vesh::Slice<const vesh::u8>>) {
    return c;
  } else if constexpr (std::is_convertible_v<const C&, std::string_view>) {
    // Bytes as they are: taken as text, ones that are not UTF-8 would
    // panic.
    std::string_view s = c;
    return vesh::Slice<const vesh::u8>(reinterpret_cast<const vesh::u8*>(s.data()), s.size());
  } else {
    return static_cast<vesh::str>(c).as_bytes();
  }
}
}  // namespace detail

template <path::AsPath P>
io::Result<pilv::Vec<vesh::u8>> read(const P& path) {
  return detail::read(path::as_path(path));
}

template <path::AsPath P>
io::Result<pilv::String> read_to_string(const P& path) {
  return detail::read_to_string(path::as_path(path));
}

template <path::AsPath P, class C>
  requires std::is_convertible_v<const C&, vesh::Slice<const vesh::u8>> ||
           std::is_convertible_v<const C&, vesh::str> || std::is_convertible_v<const C&, std::string_view>
io::Result<void> write(const P& path, const C& contents) {
  return detail::write(path::as_path(path), detail::contents_bytes(contents));
}

}  // namespace nusk::fs
