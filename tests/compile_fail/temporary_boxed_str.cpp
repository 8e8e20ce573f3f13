// expect: (deleted function.*Box<vesh::str>::operator vesh::str\(\) const &&|from .(pilv::)?(boxed::)?Box<vesh::str>. to .vesh::str. invokes a deleted function)
#include "pilv/string.hpp"

vesh::str view() { return pilv::String("text").into_boxed_str(); }
