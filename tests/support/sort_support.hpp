// Inputs and element types for the sorting tests.
//
//   for (Shape shape : test_support::SHAPES) {
//     std::vector<int> keys = test_support::make_keys(shape, 1000, rng);
//     ...
//   }
//
// `Tracked` elements know whether they are alive and which input element
// they carry; `check_permutation` then shows an element lost, duplicated or
// destroyed twice. The sizes go up to 10^5 in optimised builds without
// sanitizers and stay small elsewhere, so the tests remain fast.
#pragma once

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace test_support {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__OPTIMIZE__)
inline constexpr bool SMALL_SORT_SIZES = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool SMALL_SORT_SIZES = true;
#else
inline constexpr bool SMALL_SORT_SIZES = false;
#endif
#else
inline constexpr bool SMALL_SORT_SIZES = false;
#endif

inline std::vector<std::size_t> sort_sizes() {
  std::vector<std::size_t> sizes = {0, 1, 2, 3, 7, 19, 20, 21, 22, 49, 50, 51, 100, 127, 128, 129, 255, 256, 300, 1000};
  if (SMALL_SORT_SIZES) {
    sizes.push_back(5000);
  } else {
    for (std::size_t n : {10000, 65537, 100000}) sizes.push_back(n);
  }
  return sizes;
}

enum class Shape { Random, Sorted, Reversed, Sawtooth, ManyEqual, OrganPipe, NearlySorted };
inline constexpr Shape SHAPES[] = {Shape::Random,    Shape::Sorted,    Shape::Reversed,    Shape::Sawtooth,
                                   Shape::ManyEqual, Shape::OrganPipe, Shape::NearlySorted};

inline const char* shape_name(Shape s) {
  const char* names[] = {"random", "sorted", "reversed", "sawtooth", "many equal", "organ pipe", "nearly sorted"};
  return names[static_cast<int>(s)];
}

inline std::vector<int> make_keys(Shape shape, std::size_t n, std::mt19937& rng) {
  std::vector<int> keys(n);
  int len = static_cast<int>(n);
  for (int i = 0; i < len; ++i) {
    switch (shape) {
      case Shape::Random:
        keys[i] = static_cast<int>(rng() % 1000000);
        break;
      case Shape::Sorted:
        keys[i] = i;
        break;
      case Shape::Reversed:
        keys[i] = len - i;
        break;
      case Shape::Sawtooth:
        keys[i] = i % 37;
        break;
      case Shape::ManyEqual:
        keys[i] = static_cast<int>(rng() % 4);
        break;
      case Shape::OrganPipe:
        keys[i] = i < len / 2 ? i : len - i;
        break;
      case Shape::NearlySorted:
        keys[i] = i / 2;
        break;
    }
  }
  // Ascending with equal pairs, and one element in fifty swapped with
  // another anywhere: long streaks for the merges, ties for stability.
  if (shape == Shape::NearlySorted && n > 1)
    for (std::size_t k = 0; k < n / 50 + 1; ++k) std::swap(keys[rng() % n], keys[rng() % n]);
  return keys;
}

// An element that is not trivially copyable and checks, on every use, that
// it is alive. `id` is the index of the input element it carries; a moved-
// from element carries -1.
struct Tracked {
  static constexpr unsigned ALIVE = 0xA11FE, DEAD = 0xDEAD;
  static inline long live = 0;

  int key;
  int id;
  unsigned state;

  Tracked(int k, int i) : key(k), id(i), state(ALIVE) { ++live; }
  Tracked(Tracked&& o) noexcept : key(o.key), id(o.id), state(ALIVE) {
    o.check();
    o.id = -1;
    ++live;
  }
  Tracked& operator=(Tracked&& o) noexcept {
    check();
    o.check();
    key = o.key;
    id = o.id;
    if (&o != this) o.id = -1;
    return *this;
  }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  ~Tracked() {
    check();
    state = DEAD;
    --live;
  }
  void check() const {
    if (state != ALIVE) std::abort();
  }
  bool operator<(const Tracked& o) const {
    check();
    o.check();
    return key < o.key;
  }
};

inline std::vector<Tracked> make_tracked(const std::vector<int>& keys) {
  std::vector<Tracked> v;
  v.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) v.emplace_back(keys[i], static_cast<int>(i));
  return v;
}

// Every input element is present exactly once, and no other object lives.
inline void check_permutation(const std::vector<Tracked>& v) {
  std::vector<int> seen(v.size(), 0);
  for (const Tracked& t : v) {
    t.check();
    ASSERT_GE(t.id, 0) << "an element was lost";
    ASSERT_LT(t.id, static_cast<int>(v.size()));
    ASSERT_EQ(++seen[t.id], 1) << "element " << t.id << " is there twice";
  }
  EXPECT_EQ(Tracked::live, static_cast<long>(v.size()));
}

}  // namespace test_support
