/*
 * Totals shape areas, each scaled by its position counted from one and clamped, printed through
 * report, then pushed into a ring that keeps only the last four.
 */
#include "shapes.hpp"

#include <cstdio>

namespace shapes {

long Rect::area() const { return w * h; }
long Square::area() const { return side * side; }

namespace {

__attribute__((noinline)) long report(const Shape& s, long weight) {
  std::printf("%s %ld\n", s.name(), weight);
  return weight;
}

}  // namespace

long total_area(Shape* const* shapes, std::size_t n) {
  Ring<long, 4> ring;
  for (std::size_t i = 0; i < n; ++i) ring.push(report(*shapes[i], weigh(*shapes[i], static_cast<long>(i) + 1)));
  return ring.sum();
}

}  // namespace shapes
