// Appending to borrowed-or-owned text without copying while it can be
// avoided.

#include "pilv/borrow/cow.hpp"

namespace pilv::borrow {

Cow<vesh::str>& Cow<vesh::str>::operator+=(vesh::str rhs) {
  if (is_empty()) {
    // An empty owned String gives its block back: the result borrows.
    string_ = string::String();
    owned_ = false;
    borrowed_ = rhs;
    return *this;
  }
  if (rhs.is_empty()) return *this;
  if (!owned_) {
    string::String s = string::String::with_capacity(borrowed_.len() + rhs.len());
    s.push_str(borrowed_);
    string_ = std::move(s);
    owned_ = true;
  }
  string_.push_str(rhs);
  return *this;
}

Cow<vesh::str>& Cow<vesh::str>::operator+=(Cow rhs) {
  if (is_empty()) {
    *this = std::move(rhs);
    return *this;
  }
  if (rhs.is_empty()) return *this;
  return *this += rhs.as_str();
}

}  // namespace pilv::borrow
