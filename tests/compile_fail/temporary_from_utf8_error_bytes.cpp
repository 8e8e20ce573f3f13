// expect: (deleted function.*FromUtf8Error::as_bytes\(\) const &&|call to deleted member function .as_bytes.)
#include "pilv/string.hpp"

vesh::Slice<const vesh::u8> rejected(pilv::Vec<vesh::u8> bytes) {
  return pilv::String::from_utf8(std::move(bytes)).unwrap_err().as_bytes();
}
