// A shared object whose functions stay findable after `strip --strip-all`,
// through its dynamic symbol table alone.
#include <cstdio>

extern "C" __attribute__((noinline)) int lib_square(int x) { return x * x; }

namespace lib {

__attribute__((noinline)) long accumulate(const int* values, int n) {
  long s = 0;
  for (int i = 0; i < n; ++i) s += lib_square(values[i]);
  std::printf("%ld\n", s);
  return s;
}

struct Visitor {
  virtual ~Visitor() = default;
  virtual int visit(int v) { return lib_square(v) + 1; }
};

int run_visitor(int v) {
  Visitor visitor;
  return visitor.visit(v) + static_cast<int>(accumulate(&v, 1));
}

}  // namespace lib
