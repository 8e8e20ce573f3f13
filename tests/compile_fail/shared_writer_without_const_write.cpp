// expect: satisf[a-z ]+[^a-zA-Z]+Writable
// A shared writer of one's own is a writer only when its operations are
// const: this one's write needs exclusive access.
#include "nusk/io/buf_writer.hpp"

struct Counter : nusk::io::Write<Counter> {
  vesh::usize total = 0;
  nusk::io::Result<vesh::usize> write(vesh::Slice<const vesh::u8> b) {
    total += b.len();
    return vesh::Ok(b.len());
  }
  nusk::io::Result<void> flush() { return vesh::Ok(); }
};

void f(const Counter& c) {
  nusk::io::BufWriter<const Counter&> b(c);
  (void)b.flush();
}
