// expect: (deleted function.*Vec<T>::operator vesh::slice::Slice<T>\(\) &&|from .pilv::Vec<int>. to .vesh::Slice<int>. invokes a deleted function)
#include "pilv/vec.hpp"

pilv::Vec<int> make();
vesh::Slice<int> view() { return make(); }
