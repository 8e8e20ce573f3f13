// expect: (deleted function.*Cow<vesh::str>::to_mut\(\) &&|call to deleted member function .to_mut.)
#include "pilv/string.hpp"

pilv::String& edit(vesh::str text) { return pilv::Cow<vesh::str>(text).to_mut(); }
