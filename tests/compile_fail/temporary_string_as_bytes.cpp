// expect: (deleted function.*String::as_bytes\(\) const &&|call to deleted member function .as_bytes.)
#include "pilv/string.hpp"

pilv::String make();
vesh::Slice<const vesh::u8> bytes() { return make().as_bytes(); }
