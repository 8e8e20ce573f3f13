// expect: (deleted function.*Error::description\(\) const &&|call to deleted member function .description.)
// A custom error keeps its description in its box, which goes with it.
#include "nusk/io/error.hpp"

vesh::str describe() { return nusk::io::Error(nusk::io::ErrorKind::Other, "boom").description(); }
