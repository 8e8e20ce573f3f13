// The index panics of vector element operations.

#include "pilv/vec.hpp"

#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"

namespace pilv::vec {

namespace {

// Turns a bad element index into a panic: each outer function supplies the wording for its
// operation, and one shared helper formats the two numbers and panics with the location it was
// passed.
[[noreturn]] void index_fail(vesh::str before, usize index, vesh::str middle, usize len, vesh::panic::Location loc) {
  // Text and numbers alternate, so inserting at 7 with length 3 reads "insertion index (is 7)
  // should be <= len (is 3)".
  const vesh::str pieces[] = {before, middle, ")"};
  const vesh::fmt::ArgumentV1 args[] = {vesh::fmt::argument<vesh::fmt::Display>(index),
                                        vesh::fmt::argument<vesh::fmt::Display>(len)};
  vesh::panicking::panic_fmt(vesh::fmt::Arguments(pieces, args), loc);
}

}  // namespace

void insert_index_fail(usize index, usize len, vesh::panic::Location loc) {
  index_fail("insertion index (is ", index, ") should be <= len (is ", len, loc);
}
// Strictly below the length, because a removal needs an existing element.
void remove_index_fail(usize index, usize len, vesh::panic::Location loc) {
  index_fail("removal index (is ", index, ") should be < len (is ", len, loc);
}
void swap_remove_index_fail(usize index, usize len, vesh::panic::Location loc) {
  index_fail("swap_remove index (is ", index, ") should be < len (is ", len, loc);
}

void split_off_index_fail(usize at, usize len, vesh::panic::Location loc) {
  index_fail("`at` split index (is ", at, ") should be <= len (is ", len, loc);
}

}  // namespace pilv::vec
