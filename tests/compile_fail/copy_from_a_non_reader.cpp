// expect: (does not satisfy .Readable.|requires \(\(Readable<)
// copy refuses a type that is not a reader at its concept.
#include "nusk/io/copy.hpp"
#include "nusk/io/sink.hpp"

struct NotAReader {
  int read() { return 0; }
};

void f(NotAReader& r) { (void)nusk::io::copy(r, nusk::io::sink()); }
