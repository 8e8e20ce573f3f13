// Shapes for the symbolizer's test programs: virtual calls, templates and
// small functions in a header that the optimiser inlines into its callers,
// so their code carries this file's name and inlined-call records.
#pragma once

#include <cstddef>

namespace shapes {

struct Shape {
  virtual ~Shape() = default;
  virtual long area() const = 0;
  virtual const char* name() const = 0;
};

struct Rect final : Shape {
  long w, h;
  Rect(long w_, long h_) : w(w_), h(h_) {}
  long area() const override;
  const char* name() const override { return "rect"; }
};

struct Square final : Shape {
  long side;
  explicit Square(long s) : side(s) {}
  long area() const override;
  const char* name() const override { return "square"; }
};

inline long clamp_to(long v, long lo, long hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline long weigh(const Shape& s, long factor) { return clamp_to(s.area() * factor, 0, 1L << 40); }

template <class T, std::size_t N>
struct Ring {
  T items[N] = {};
  std::size_t head = 0;
  void push(T v) { items[head++ % N] = v; }
  T sum() const {
    T s{};
    for (std::size_t i = 0; i < N; ++i) s += items[i];
    return s;
  }
};

long total_area(Shape* const* shapes, std::size_t n);

}  // namespace shapes
