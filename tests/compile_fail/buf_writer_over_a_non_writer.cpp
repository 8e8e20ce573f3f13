// expect: satisf[a-z ]+[^a-zA-Z]+Writable
// A type that is not a writer is refused by the concept, before any part
// of the buffered writer is compiled for it.
#include "nusk/io/buf_writer.hpp"

struct NotAWriter {
  int write(int) { return 0; }
};

void f(NotAWriter& w) {
  nusk::io::BufWriter<NotAWriter&> b(w);
  (void)b.flush();
}
