// expect: (deleted function.*Vec<T>::operator vesh::slice::Slice<const T>\(\) const &&|from .pilv::Vec<int>. to .vesh::Slice<const int>. invokes a deleted function)
#include "pilv/vec.hpp"

pilv::Vec<int> make();
vesh::Slice<const int> view() { return make(); }
