// The unstable sort: a pattern-defeating quicksort that works in place and
// never allocates.
//
//   u64 v[] = {5, 3, 9, 1};
//   auto less = [](const u64& a, const u64& b) { return a < b; };
//   vesh::slice::sort::quicksort(v, 4, less);   // 1 3 5 9
//
// Runs of up to 20 elements are insertion-sorted. Longer ones partition
// around a median (of three, or for 50 or more of three medians of three);
// a slice whose samples all descend is reversed first, and one that looks
// sorted after a balanced partition is tried with a few insertion steps.
// Elements equal to the previous pivot are split off and left alone, so many
// equal keys cost little. Each partition that leaves less than an eighth on
// one side spends one of log2(len) tokens and shuffles three elements; when
// the tokens are gone the rest is heap-sorted, which bounds the worst case at
// O(n log n).
//
// Elements are moved bitwise when their type allows it and by their move
// constructor and move assignment otherwise (vesh/slice/sort/element.hpp),
// and compared by `less` only through const references. The comparison need not
// be a strict weak order: every scan is bounded by the slice, so a comparison
// that lies yields some order, never a read outside it. When `less` panics or
// throws, every element is still present exactly once (moves of the element
// type must not throw).
#pragma once

#include <type_traits>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice/sort/element.hpp"
#include "vesh/slice/sort/gallop.hpp"
#include "vesh/slice/sort/insert.hpp"

namespace vesh::slice::sort {

inline constexpr usize MAX_INSERTION = 20;
inline constexpr usize SHORTEST_MEDIAN_OF_MEDIANS = 50;
inline constexpr usize MAX_PARTIAL_STEPS = 5;
inline constexpr usize SHORTEST_SHIFTING = 50;
inline constexpr usize BLOCK = 128;
inline constexpr usize SCAN_STEP = 8;

// How many elements from the start satisfy `pred`, up to the first that
// does not. A scan that gets past SCAN_STEP elements is likely long (in
// nearly sorted input these scans are most of the work), so it goes on
// SCAN_STEP elements at a time with one branch for each group: a
// comparison of small keys costs less than a branch after it. At most
// SCAN_STEP - 1 comparisons past the answer are spent.
template <class Pred>
VORN_INLINE usize scan_prefix(usize n, Pred pred) {
  usize i = 0;
  for (; i < n && i < SCAN_STEP; ++i)
    if (!pred(i)) return i;
  while (i + SCAN_STEP <= n) {
    bool all = true;
    for (usize k = 0; k < SCAN_STEP; ++k) all &= pred(i + k);
    if (!all) break;
    i += SCAN_STEP;
  }
  while (i < n && pred(i)) ++i;
  return i;
}

// Whether v is sorted after at most a few insertion steps. A slice shorter
// than SHORTEST_SHIFTING is not touched: it gives up at the first pair out
// of order.
//
// Each step finds where the two elements of a pair out of order go before
// moving anything, then moves the run between at once. The front before the
// pair has been checked in order, so the smaller element's place is found
// by exponential search from its end: in nearly sorted input it is often
// far. The back is unchecked, so the larger element's place is the first
// element not less than it, found by a scan.
template <class T, class Less>
bool partial_insertion_sort(T* v, usize len, Less& less) {
  usize i = 1;
  for (usize step = 0; step < MAX_PARTIAL_STEPS; ++step) {
    i += scan_prefix(len - i, [&](usize k) {
      return !less(static_cast<const T&>(v[i + k]), static_cast<const T&>(v[i + k - 1]));
    });
    if (i >= len) return true;
    if (len < SHORTEST_SHIFTING) return false;
    swap_elements(v[i - 1], v[i]);
    const T& smaller = v[i - 1];
    usize greater_before =
        gallop(i - 1, [&](usize k) { return less(smaller, static_cast<const T&>(v[i - 2 - k])); });
    if (greater_before > 0) rotate_one(v + i - 1 - greater_before, greater_before + 1, false);
    const T& larger = v[i];
    usize less_after =
        scan_prefix(len - i - 1, [&](usize k) { return less(static_cast<const T&>(v[i + 1 + k]), larger); });
    if (less_after > 0) rotate_one(v + i, less_after + 1, true);
  }
  return false;
}

template <class T, class Less>
void heapsort(T* v, usize len, Less& less) {
  auto sift_down = [&](usize node, usize end) {
    for (;;) {
      usize child = 2 * node + 1;
      if (child >= end) return;
      if (child + 1 < end && less(static_cast<const T&>(v[child]), static_cast<const T&>(v[child + 1]))) ++child;
      if (!less(static_cast<const T&>(v[node]), static_cast<const T&>(v[child]))) return;
      swap_elements(v[node], v[child]);
      node = child;
    }
  };
  for (usize i = len / 2; i-- > 0;) sift_down(i, len);
  for (usize end = len; end-- > 1;) {
    swap_elements(v[0], v[end]);
    sift_down(0, end);
  }
}

// Swaps three elements around the middle with pseudo-random ones, to break
// the pattern that made the last partition unbalanced.
template <class T>
void break_patterns(T* v, usize len) {
  if (len < 8) return;
  u32 random = static_cast<u32>(len);
  auto next_u32 = [&] {
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    return random;
  };
  auto next_usize = [&] {
    u64 high = next_u32();
    u64 low = next_u32();
    return static_cast<usize>(high << 32 | low);
  };
  usize modulus = usize{1} << (64 - __builtin_clzll(len - 1));
  usize pos = len / 4 * 2;
  for (usize i = 0; i < 3; ++i) {
    usize other = next_usize() & (modulus - 1);
    if (other >= len) other -= len;
    swap_elements(v[pos - 1 + i], v[other]);
  }
}

struct Pivot {
  usize index;
  bool likely_sorted;
};

// The median of samples at a quarter, a half and three quarters (each the
// median of its neighbours for long slices). When every sample ordering
// descended the slice is reversed, since it is then likely descending.
template <class T, class Less>
Pivot choose_pivot(T* v, usize len, Less& less) {
  constexpr usize MAX_SWAPS = 4 * 3;
  usize a = len / 4 * 1, b = len / 4 * 2, c = len / 4 * 3;
  usize swaps = 0;
  auto sort2 = [&](usize& x, usize& y) {
    if (less(static_cast<const T&>(v[y]), static_cast<const T&>(v[x]))) {
      usize t = x;
      x = y;
      y = t;
      ++swaps;
    }
  };
  auto sort3 = [&](usize& x, usize& y, usize& z) {
    sort2(x, y);
    sort2(y, z);
    sort2(x, y);
  };
  if (len >= 8) {
    if (len >= SHORTEST_MEDIAN_OF_MEDIANS) {
      auto sort_adjacent = [&](usize& x) {
        usize before = x - 1, after = x + 1;
        sort3(before, x, after);
      };
      sort_adjacent(a);
      sort_adjacent(b);
      sort_adjacent(c);
    }
    sort3(a, b, c);
  }
  if (swaps < MAX_SWAPS) return {b, swaps == 0};
  reverse(v, len);
  return {len - 1 - b, true};
}

// Partitions v[0..len] so that the elements less than `pivot` come first;
// their count. Blocks of up to BLOCK elements are scanned from both ends
// without branches, recording the offsets of elements on the wrong side,
// and the misplaced pairs are then exchanged in one cyclic permutation.
// Only the scans compare, and no element is out of the slice meanwhile.
template <class T, class Less>
usize partition_in_blocks(T* v, usize len, const T& pivot, Less& less) {
  T* l = v;
  usize block_l = BLOCK;
  u8* start_l = nullptr;
  u8* end_l = nullptr;
  u8 offsets_l[BLOCK];

  T* r = v + len;
  usize block_r = BLOCK;
  u8* start_r = nullptr;
  u8* end_r = nullptr;
  u8 offsets_r[BLOCK];

  for (;;) {
    usize width = static_cast<usize>(r - l);
    bool is_done = width <= 2 * BLOCK;
    if (is_done) {
      // The last round: the two blocks together cover exactly what is left
      // between them, keeping a block that still has offsets as it is.
      usize rem = width;
      if (start_l < end_l || start_r < end_r) rem -= BLOCK;
      if (start_l < end_l) {
        block_r = rem;
      } else if (start_r < end_r) {
        block_l = rem;
      } else {
        block_l = rem / 2;
        block_r = rem - block_l;
      }
    }
    if (start_l == end_l) {
      start_l = offsets_l;
      end_l = offsets_l;
      T* elem = l;
#pragma GCC unroll 8
      for (usize i = 0; i < block_l; ++i) {
        *end_l = static_cast<u8>(i);
        end_l += !less(static_cast<const T&>(*elem), pivot);
        ++elem;
      }
    }
    if (start_r == end_r) {
      start_r = offsets_r;
      end_r = offsets_r;
      T* elem = r;
#pragma GCC unroll 8
      for (usize i = 0; i < block_r; ++i) {
        --elem;
        *end_r = static_cast<u8>(i);
        end_r += less(static_cast<const T&>(*elem), pivot);
      }
    }
    usize count_l = static_cast<usize>(end_l - start_l);
    usize count_r = static_cast<usize>(end_r - start_r);
    usize count = count_l < count_r ? count_l : count_r;
    if (count > 0) {
      // Two moves per misplaced element instead of the three of a swap.
      T* left = l + *start_l;
      T* right = r - 1 - *start_r;
      Held<T> tmp(left);
      move_into(left, right);
      for (usize i = 1; i < count; ++i) {
        left = l + *++start_l;
        move_into(right, left);
        right = r - 1 - *++start_r;
        move_into(left, right);
      }
      tmp.put(right);
      ++start_l;
      ++start_r;
    }
    if (start_l == end_l) l += block_l;
    if (start_r == end_r) r -= block_r;
    if (is_done) break;
  }

  // One block may still hold misplaced elements; they go to the far end of
  // what remains, the last offset first.
  if (start_l < end_l) {
    while (start_l < end_l) {
      --end_l;
      --r;
      swap_elements(l[*end_l], *r);
    }
    return static_cast<usize>(r - v);
  }
  if (start_r < end_r) {
    while (start_r < end_r) {
      --end_r;
      swap_elements(*l, r[-1 - static_cast<isize>(*end_r)]);
      ++l;
    }
  }
  return static_cast<usize>(l - v);
}

struct Partitioned {
  usize mid;
  bool was_partitioned;
};

// Partitions v[1..len] around `p`, the element in v[0] or a copy of it.
template <class T, class Less>
VORN_INLINE Partitioned partition_rest(T* v, usize len, const T& p, Less& less) {
  T* rest = v + 1;
  usize n = len - 1;
  usize l = scan_prefix(n, [&](usize k) { return less(static_cast<const T&>(rest[k]), p); });
  usize r = n - scan_prefix(n - l, [&](usize k) { return !less(static_cast<const T&>(rest[n - 1 - k]), p); });
  return {l + partition_in_blocks(rest + l, r - l, p, less), l >= r};
}

// Partitions around v[pivot]: the pivot ends at `mid`, the elements less
// than it before, the others after. The pivot waits in v[0] meanwhile,
// outside the elements being moved.
template <class T, class Less>
Partitioned partition(T* v, usize len, usize pivot, Less& less) {
  swap_elements(v[0], v[pivot]);
  Partitioned part;
  // A small plain value is compared from a copy on the stack: the scans
  // store offsets through byte pointers, which may alias any object, and
  // would reload a pivot read from the slice at every step.
  if constexpr (std::is_trivially_copyable_v<T> && sizeof(T) <= 32) {
    const T copy = v[0];
    part = partition_rest(v, len, copy, less);
  } else {
    part = partition_rest(v, len, static_cast<const T&>(v[0]), less);
  }
  swap_elements(v[0], v[part.mid]);
  return part;
}

// Puts the elements not greater than v[pivot] (equal to it, as the pivot is
// not less than any of them) first; their count, the pivot included.
template <class T, class Less>
usize partition_equal(T* v, usize len, usize pivot, Less& less) {
  swap_elements(v[0], v[pivot]);
  const T& p = v[0];
  T* rest = v + 1;
  usize l = 0, r = len - 1;
  for (;;) {
    while (l < r && !less(p, static_cast<const T&>(rest[l]))) ++l;
    while (l < r && less(p, static_cast<const T&>(rest[r - 1]))) --r;
    if (l >= r) break;
    --r;
    swap_elements(rest[l], rest[r]);
    ++l;
  }
  return l + 1;
}

// Sorts v[0..len]. `previous` is the pivot of an enclosing partition that
// lies just left of v (no greater than any element of v), or null; `limit`
// is the number of unbalanced partitions allowed before heapsort.
template <class T, class Less>
void recurse(T* v, usize len, Less& less, const T* previous, u32 limit) {
  bool was_balanced = true;
  bool was_partitioned = true;
  for (;;) {
    if (len <= MAX_INSERTION) {
      insertion_sort(v, len, less);
      return;
    }
    if (limit == 0) {
      heapsort(v, len, less);
      return;
    }
    if (!was_balanced) {
      break_patterns(v, len);
      --limit;
    }
    Pivot pivot = choose_pivot(v, len, less);
    if (was_balanced && was_partitioned && pivot.likely_sorted && partial_insertion_sort(v, len, less)) return;
    if (previous != nullptr && !less(*previous, static_cast<const T&>(v[pivot.index]))) {
      usize mid = partition_equal(v, len, pivot.index, less);
      v += mid;
      len -= mid;
      continue;
    }
    Partitioned part = partition(v, len, pivot.index, less);
    usize mid = part.mid;
    was_balanced = (mid < len - mid ? mid : len - mid) >= len / 8;
    was_partitioned = part.was_partitioned;
    T* right = v + mid + 1;
    usize right_len = len - mid - 1;
    const T* p = v + mid;
    // The shorter side recurses, the longer one loops: the stack stays
    // within log2(len) frames.
    if (mid < right_len) {
      recurse(v, mid, less, previous, limit);
      v = right;
      len = right_len;
      previous = p;
    } else {
      recurse(right, right_len, less, p, limit);
      len = mid;
    }
  }
}

template <class T, class Less>
void quicksort(T* v, usize len, Less& less) {
  u32 limit = static_cast<u32>(64 - (len == 0 ? 64 : __builtin_clzll(len)));
  recurse(v, len, less, static_cast<const T*>(nullptr), limit);
}

}  // namespace vesh::slice::sort
