// expect: (deleted function.*Cow<vesh::str>::operator vesh::str\(\) const &&|from .(pilv::)?(borrow::)?Cow<vesh::str>. to .vesh::str. invokes a deleted function)
// The lossy result may own its text; a view of it would dangle.
#include "pilv/string.hpp"

vesh::str decode(vesh::Slice<const vesh::u8> bytes) { return pilv::String::from_utf8_lossy(bytes); }
