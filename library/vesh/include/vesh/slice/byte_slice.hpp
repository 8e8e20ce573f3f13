// `ByteSlice`: the parameter of calls that take bytes. It is a
// `Slice<const u8>` that text converts to as well, since text is its bytes:
//
//   void send(vesh::ByteSlice bytes);
//   send(vec);                   // a byte vector, a Slice<const u8>, a u8 array
//   send("hi\n");                // a string literal, without its terminator
//   send(name);                  // a vesh::str or a pilv::String
//   send(std_string);            // anything with data() as chars and size()
//
// A char array holds text up to its first NUL or its end, whichever comes
// first, so a buffer that was never terminated is not read past its end.
// Like any borrow, a ByteSlice must not outlive what it views; as a
// parameter it lives for the call, so it takes the text of temporaries too
// (`out.write_all(nusk::format(...))`, `write_all(std::to_string(n))`).
//
// Slice<const u8> itself does not take text: an overload set with one
// function for bytes and one for text would then be ambiguous for every
// string literal.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str_/core.hpp"

namespace vesh::slice {

namespace detail {

// Types whose lvalues convert to str, other than byte views and char
// arrays (which have their own constructor).
template <class S>
concept StrLike = !std::is_array_v<std::remove_reference_t<S>> &&
                  !std::is_convertible_v<std::remove_cvref_t<S>&, Slice<const u8>> &&
                  std::is_convertible_v<std::remove_cvref_t<S>&, str>;

// Other types that hold contiguous chars (std::string, std::string_view,
// std::vector<char>, ...).
template <class S>
concept CharData = !std::is_array_v<std::remove_reference_t<S>> && requires(const S& s) {
  { s.data() } -> std::convertible_to<const char*>;
  { s.size() } -> std::convertible_to<usize>;
};

}  // namespace detail

class ByteSlice : public Slice<const u8> {
 public:
  constexpr ByteSlice() = default;
  constexpr ByteSlice(const u8* ptr, usize len) : Slice<const u8>(ptr, len) {}

  // Anything that views as bytes: a Slice, a byte vector, a u8 array.
  template <class B>
    requires(!std::is_same_v<std::remove_cvref_t<B>, ByteSlice> && std::is_convertible_v<B &&, Slice<const u8>>)
  constexpr ByteSlice(B&& bytes) : Slice<const u8>(static_cast<Slice<const u8>>(std::forward<B>(bytes))) {}

  // Text: whatever converts to str. The text of a temporary (a String that
  // `format` made, a std::string) is viewed as well: a ByteSlice is a
  // parameter, and the temporary lives until the call returns. Keeping one
  // beyond that (`ByteSlice b = std::string("x");`) dangles; clang++ warns.
  template <class S>
    requires(detail::StrLike<S>)
  ByteSlice(S&& text VORN_LIFETIMEBOUND)
      : ByteSlice(static_cast<str>(static_cast<const std::remove_cvref_t<S>&>(text))) {}
  ByteSlice(str text) : Slice<const u8>(text.as_ptr(), text.len()) {}

  // Other contiguous text.
  template <class S>
    requires(detail::CharData<S> && !detail::StrLike<S> && !std::is_convertible_v<S &&, Slice<const u8>>)
  ByteSlice(S&& text)
      : Slice<const u8>(reinterpret_cast<const u8*>(static_cast<const char*>(text.data())),
                        static_cast<usize>(text.size())) {}

  template <usize N>
  ByteSlice(const char (&text)[N]) : Slice<const u8>(reinterpret_cast<const u8*>(text), terminated_len(text, N)) {}

 private:
  static constexpr usize terminated_len(const char* text, usize n) {
    usize len = 0;
    while (len < n && text[len] != '\0') ++len;
    return len;
  }
};

}  // namespace vesh::slice

namespace vesh {
using slice::ByteSlice;
}  // namespace vesh
