// expect: (deleted function.*buffer\(\) const &&|call to deleted member function .buffer.)
#include "nusk/io/buf_reader.hpp"
#include "nusk/io/empty.hpp"

vesh::Slice<const vesh::u8> peek() { return nusk::io::BufReader<nusk::io::Empty>(nusk::io::empty()).buffer(); }
