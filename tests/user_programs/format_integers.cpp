// Integers formatted with widths into Strings, as a program writes it: the
// compiled format string inlines down to the String's byte copies, where
// g++ once warned (-Wstringop-overflow) about a copy it could not bound.
#include "pilv/fmt/format.hpp"
#include "vesh/fmt/num.hpp"

using namespace vesh::literals;

pilv::String padded(long long v) { return pilv::fmt::format("[{:>5}]"_f, v); }

template <class T>
pilv::String row(T v) {
  return pilv::fmt::format("{:<6}|{:^8}|{:>+10}|{:08}|{:#x}|{:>12b}"_f, v, v, v, v, v, v);
}

int main(int argc, char**) {
  vesh::usize total = 0;
  for (long long v = -argc; v < argc * 1000; v += 7) total += pilv::fmt::format("[{:>5}]"_f, vesh::i64(v)).len();
  total += padded(argc).len();
  total += row(argc).len() + row(static_cast<unsigned>(argc)).len() + row(static_cast<vesh::i8>(argc)).len();
  total += row(static_cast<vesh::u64>(argc) << 40).len() + row(static_cast<vesh::i128>(argc) * -3).len();
  return total == 0 ? 1 : 0;
}
