// expect: (deleted function.*String::as_str\(\) const &&|call to deleted member function .as_str.)
// Named or not, the view outlives the String.
#include "pilv/string.hpp"

pilv::String make();
vesh::str view() { return make().as_str(); }
