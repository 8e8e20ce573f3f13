// The symbolizer's test program: calls that stay calls, calls that are
// inlined several levels deep, templates, lambdas, static and anonymous
// functions, and a second unit (shapes.cpp).
#include <cstdio>
#include <cstdlib>

#include "shapes.hpp"

namespace {

int depth_counter = 0;

__attribute__((noinline)) int leaf(int x) {
  ++depth_counter;
  std::printf("leaf %d\n", x);
  return x * 3;
}

inline int middle(int x) { return leaf(x + 1) + leaf(x + 2); }

inline int outer(int x) {
  int s = 0;
  for (int i = 0; i < x; ++i) s += middle(i) * (i % 3 == 0 ? 2 : 1);
  return s;
}

}  // namespace

static __attribute__((noinline)) int recurse(int n) {
  if (n <= 0) return leaf(n);
  return recurse(n - 1) + 1;
}

template <class F>
__attribute__((noinline)) int apply_twice(F f, int v) {
  return f(f(v));
}

extern "C" __attribute__((noinline)) int c_entry(int v) { return outer(v) + recurse(v % 4); }

namespace app {

struct Counter {
  long count = 0;
  __attribute__((noinline)) void bump(long by) {
    count += by;
    if (count > 1000) std::printf("big %ld\n", count);
  }
};

}  // namespace app

int main(int argc, char** argv) {
  (void)argv;
  app::Counter counter;
  shapes::Rect r(argc + 1, 3);
  shapes::Square q(argc + 2);
  shapes::Shape* all[] = {&r, &q};
  counter.bump(shapes::total_area(all, 2));
  int v = apply_twice([&](int x) { return x + leaf(argc); }, argc);
  counter.bump(c_entry(v % 5 + 1));
  std::printf("%ld %d\n", counter.count, depth_counter);
  return std::getenv("NO_SUCH_VARIABLE_X") != nullptr ? 1 : 0;
}
