// expect: (no matching|no viable)
// A cursor borrows its text: a temporary that owns the text would be gone
// before the first read, so it is refused.
#include <string>

#include "nusk/io/cursor.hpp"

void f() {
  nusk::io::Cursor c(std::string("gone at the semicolon"));
  (void)c.position();
}
