// expect: (deleted function.*Box<T ?\[\]>::operator vesh::slice::Slice<const T>\(\) const &&|from .(pilv::)?(boxed::)?Box<int ?\[\]>. to .vesh::Slice<const int>. invokes a deleted function)
#include "pilv/vec.hpp"

vesh::Slice<const int> view() { return pilv::Vec<int>{1, 2}.into_boxed_slice(); }
