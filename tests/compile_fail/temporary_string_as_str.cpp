// expect: (deleted function.*String::operator vesh::str\(\) const &&|from .pilv::String. to .vesh::str. invokes a deleted function)
// A view of a String that dies at the end of the statement.
#include "pilv/string.hpp"

pilv::String make();
vesh::str view() { return make(); }
