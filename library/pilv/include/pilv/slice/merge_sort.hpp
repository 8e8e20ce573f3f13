// The stable sort: a merge sort of natural runs, of the TimSort family.
//
//   u64 v[] = {5, 3, 9, 1};
//   auto less = [](const u64& a, const u64& b) { return a < b; };
//   pilv::slice::merge_sort(v, 4, less);   // 1 3 5 9
//
// Up to 20 elements are insertion-sorted in place without allocating.
// Longer slices are walked from the back: each natural run (non-descending,
// or strictly descending and then reversed) is extended to at least 10
// elements by insertion and pushed on a stack of runs, and adjacent runs
// are merged while the stack breaks the TimSort invariants, so that runs
// merge with others of similar length. A merge copies the shorter of its
// two runs into the scratch buffer; equal elements keep their order.
//
// One allocation per sort holds both the scratch buffer (room for len / 2
// elements) and the stack of runs, whose depth the invariants bound by the
// Fibonacci growth of run lengths. Elements are moved bitwise when their
// type allows it (the buffer then holds bytes, never objects) and by their
// move constructor and move assignment otherwise
// (vesh/slice/sort/element.hpp); they are compared by `less` through const
// references only. When `less` panics or throws, the elements in the
// buffer go back into the gap, so the slice still holds every element
// exactly once (moves of the element type must not throw), and the block
// is freed. A comparison that is not a strict weak order gives some order,
// never a read outside the slice.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "pilv/alloc/global.hpp"
#include "pilv/raw_vec.hpp"
#include "vesh/alloc/layout.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice/sort/element.hpp"
#include "vesh/slice/sort/gallop.hpp"
#include "vesh/slice/sort/insert.hpp"

namespace pilv::slice {

using vesh::usize;

namespace merge {

using vesh::slice::sort::gallop;
using vesh::slice::sort::rotate_one;

inline constexpr usize MAX_INSERTION = 20;
inline constexpr usize MIN_RUN = 10;
// A run that wins this many steps of a merge in a row is searched for a
// block that goes first as a whole.
inline constexpr usize MIN_GALLOP = 8;
// For elements moved bitwise: STRETCH single steps, then a look PROBE
// elements ahead in each run.
inline constexpr usize STRETCH = 32;
inline constexpr usize PROBE = 16;

struct Run {
  usize start;
  usize len;
};

// The most runs the stack can hold for a slice of `len` elements: below
// the top, each run is longer than the two above it together, so lengths
// grow at least as the Fibonacci numbers do.
constexpr usize max_runs(usize len) {
  usize count = 2;
  for (usize a = 1, b = 1; a <= len; ++count) {
    usize next = a + b;
    a = b;
    b = next < b ? vesh::USIZE_MAX : next;
  }
  return count;
}

// The scratch buffer and the run stack in one block, freed on every way
// out.
template <class T>
class Scratch {
 public:
  explicit Scratch(usize len) : runs_cap_(max_runs(len)) {
    usize buf_bytes;
    if (__builtin_mul_overflow(len / 2, sizeof(T), &buf_bytes)) raw_vec::capacity_overflow();
    runs_offset_ = (buf_bytes + alignof(Run) - 1) / alignof(Run) * alignof(Run);
    usize size = runs_offset_ + runs_cap_ * sizeof(Run);
    usize align = alignof(T) > alignof(Run) ? alignof(T) : alignof(Run);
    layout_ = vesh::alloc::Layout::from_size_align_unchecked(size, align);
    block_ = alloc::alloc(layout_);
    if (VORN_UNLIKELY(block_ == nullptr)) alloc::handle_alloc_error(layout_);
  }
  ~Scratch() { alloc::dealloc(block_, layout_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  T* buf() const { return reinterpret_cast<T*>(block_); }
  Run* runs() const { return reinterpret_cast<Run*>(block_ + runs_offset_); }
  usize runs_cap() const { return runs_cap_; }

 private:
  vesh::u8* block_;
  vesh::alloc::Layout layout_ = vesh::alloc::Layout::from_size_align_unchecked(0, 1);
  usize runs_offset_ = 0;
  usize runs_cap_;
};

// What is left of the buffered run and where it goes: on every way out,
// normal or unwinding, the rest moves into the gap it matches exactly, and
// the buffer's objects end.
template <class T>
struct MergeHole {
  T* start;
  T* end;
  T* dest;
  T* buf;
  usize buffered;
  MergeHole(T* start_, T* end_, T* dest_, T* buf_, usize buffered_)
      : start(start_), end(end_), dest(dest_), buf(buf_), buffered(buffered_) {}
  MergeHole(const MergeHole&) = delete;
  MergeHole& operator=(const MergeHole&) = delete;
  ~MergeHole() {
    if constexpr (vesh::slice::sort::moves_bitwise<T>) {
      // The buffer held bytes only; nothing there is destroyed.
      if (start != end)
        __builtin_memcpy(static_cast<void*>(dest), static_cast<const void*>(start),
                         static_cast<usize>(end - start) * sizeof(T));
    } else {
      for (T* p = start; p != end; ++p, ++dest) *dest = std::move(*p);
      if constexpr (!std::is_trivially_destructible_v<T>)
        for (usize i = 0; i < buffered; ++i) buf[i].~T();
    }
  }
};

// Moves n elements into the raw buffer.
template <class T>
VORN_INLINE void fill_buffer(T* buf, T* src, usize n) {
  if constexpr (vesh::slice::sort::moves_bitwise<T>) {
    if (n > 0) __builtin_memcpy(static_cast<void*>(buf), static_cast<const void*>(src), n * sizeof(T));
  } else {
    for (usize i = 0; i < n; ++i) new (buf + i) T(std::move(src[i]));
  }
}

// Moves n elements to `dst` at or before `src` (the ranges may overlap).
template <class T>
VORN_INLINE void move_elements(T* src, usize n, T* dst) {
  if constexpr (vesh::slice::sort::moves_bitwise<T>) {
    if (n > 0) __builtin_memmove(static_cast<void*>(dst), static_cast<const void*>(src), n * sizeof(T));
  } else {
    for (usize i = 0; i < n; ++i) dst[i] = std::move(src[i]);
  }
}

// Moves n elements to `dst` at or after `src` (the ranges may overlap).
template <class T>
VORN_INLINE void move_elements_back(T* src, usize n, T* dst) {
  if constexpr (vesh::slice::sort::moves_bitwise<T>) {
    if (n > 0) __builtin_memmove(static_cast<void*>(dst), static_cast<const void*>(src), n * sizeof(T));
  } else {
    for (usize i = n; i-- > 0;) dst[i] = std::move(src[i]);
  }
}

// The merge loops for elements moved bitwise, where a comparison is
// usually cheap next to a mispredicted branch: STRETCH steps without a
// branch on the data, then a look PROBE elements ahead in each run for a
// block that goes first as a whole (found by exponential search and moved
// at once).
template <class T, class Less>
void merge_probing(T* v, usize len, usize mid, T* buf, Less& less) {
  T* v_mid = v + mid;
  T* v_end = v + len;
  if (mid <= len - mid) {
    fill_buffer(buf, v, mid);
    MergeHole<T> hole(buf, buf + mid, v, buf, mid);
    T* right = v_mid;
    while (hole.start < hole.end && right < v_end) {
      // A look ahead before each stretch: when the element PROBE places on
      // still goes first, one run wins a whole block, which is found by
      // exponential search and moved at once.
      if (static_cast<usize>(v_end - right) > PROBE &&
          less(static_cast<const T&>(right[PROBE]), static_cast<const T&>(*hole.start))) {
        const T& head = *hole.start;
        usize k = gallop(static_cast<usize>(v_end - right),
                         [&](usize i) { return less(static_cast<const T&>(right[i]), head); });
        move_elements(right, k, hole.dest);
        right += k;
        hole.dest += k;
        // A comparison that is not a strict weak order may deny what the
        // look ahead saw; without progress the single steps go on.
        if (k > 0) continue;
      }
      if (static_cast<usize>(hole.end - hole.start) > PROBE &&
          !less(static_cast<const T&>(*right), static_cast<const T&>(hole.start[PROBE]))) {
        const T& next = *right;
        usize k = gallop(static_cast<usize>(hole.end - hole.start),
                         [&](usize i) { return !less(next, static_cast<const T&>(hole.start[i])); });
        move_elements(hole.start, k, hole.dest);
        hole.start += k;
        hole.dest += k;
        if (k > 0) continue;
      }
      // One element at a time, the source chosen by a select, not a branch:
      // on unordered input a branch would be mispredicted half the time.
      for (usize step = 0; step < STRETCH && hole.start < hole.end && right < v_end; ++step) {
        bool take_right = less(static_cast<const T&>(*right), static_cast<const T&>(*hole.start));
        T* src = take_right ? right : hole.start;
        vesh::slice::sort::move_into(hole.dest, src);
        right += take_right;
        hole.start += !take_right;
        ++hole.dest;
      }
    }
  } else {
    usize n = len - mid;
    fill_buffer(buf, v_mid, n);
    // Backwards: the gap runs from `dest` (the end of what is left of the
    // left run) up to `out`, exactly as long as the buffer's rest.
    MergeHole<T> hole(buf, buf + n, v_mid, buf, n);
    T* out = v_end;
    while (v < hole.dest && buf < hole.end) {
      if (static_cast<usize>(hole.dest - v) > PROBE &&
          less(static_cast<const T&>(hole.end[-1]), static_cast<const T&>(hole.dest[-1 - static_cast<vesh::isize>(PROBE)]))) {
        const T& tail = hole.end[-1];
        usize k = gallop(static_cast<usize>(hole.dest - v), [&](usize i) {
          return less(tail, static_cast<const T&>(hole.dest[-1 - static_cast<vesh::isize>(i)]));
        });
        move_elements_back(hole.dest - k, k, out - k);
        hole.dest -= k;
        out -= k;
        if (k > 0) continue;
      }
      if (static_cast<usize>(hole.end - buf) > PROBE &&
          !less(static_cast<const T&>(hole.end[-1 - static_cast<vesh::isize>(PROBE)]), static_cast<const T&>(hole.dest[-1]))) {
        const T& prev = hole.dest[-1];
        usize k = gallop(static_cast<usize>(hole.end - buf), [&](usize i) {
          return !less(static_cast<const T&>(hole.end[-1 - static_cast<vesh::isize>(i)]), prev);
        });
        move_elements_back(hole.end - k, k, out - k);
        hole.end -= k;
        out -= k;
        if (k > 0) continue;
      }
      for (usize step = 0; step < STRETCH && v < hole.dest && buf < hole.end; ++step) {
        bool take_left = less(static_cast<const T&>(hole.end[-1]), static_cast<const T&>(hole.dest[-1]));
        T* src = take_left ? hole.dest - 1 : hole.end - 1;
        vesh::slice::sort::move_into(--out, src);
        hole.dest -= take_left;
        hole.end -= !take_left;
      }
    }
  }
}

// Merges the sorted v[0..mid] and v[mid..len], buffering the shorter one.
// Ties take the left run's element, which keeps the sort stable.
//
// The elements already in place are left out first: the front of the left
// run that is not greater than the right run's first element, and the back
// of the right run that is not less than the left run's last one, each
// found by exponential search from its end, which costs a comparison or two
// where little is in place and a binary search's worth where much is. In
// nearly sorted input that often leaves a single element, which moves to
// its place without further comparisons.
//
// The merge then takes one element at a time. When one run has won
// MIN_GALLOP steps in a row it probably wins a whole block: its end is
// found by exponential search and the block moves at once (as TimSort's
// galloping does), so runs that barely interleave cost little more than a
// copy, while runs that interleave well pay no comparison for looking ahead.
template <class T, class Less>
VORN_FLATTEN void merge(T* v, usize len, usize mid, T* buf, Less& less) {
  using vesh::slice::sort::move_into;
  constexpr bool BITWISE = vesh::slice::sort::moves_bitwise<T>;
  {
    const T& first_right = v[mid];
    usize front = gallop(mid, [&](usize i) { return !less(first_right, static_cast<const T&>(v[i])); });
    if (front == mid) return;
    const T& last_left = v[mid - 1];
    usize back =
        gallop(len - mid, [&](usize i) { return !less(static_cast<const T&>(v[len - 1 - i]), last_left); });
    if (back == len - mid) return;
    v += front;
    mid -= front;
    len -= front + back;
  }
  if (mid == 1 || len - mid == 1) {
    rotate_one(v, len, mid == 1);
    return;
  }
  if constexpr (BITWISE) {
    merge_probing(v, len, mid, buf, less);
    return;
  }
  T* v_end = v + len;
  usize wins_left = 0, wins_right = 0;
  if (mid <= len - mid) {
    fill_buffer(buf, v, mid);
    MergeHole<T> hole(buf, buf + mid, v, buf, mid);
    T* right = v + mid;
    while (hole.start < hole.end && right < v_end) {
      bool take_right = less(static_cast<const T&>(*right), static_cast<const T&>(*hole.start));
      if constexpr (BITWISE) {
        // The source chosen by a select, not a branch: on unordered input a
        // branch would be mispredicted half the time.
        T* src = take_right ? right : hole.start;
        move_into(hole.dest, src);
        right += take_right;
        hole.start += !take_right;
      } else if (take_right) {
        // A move that is a call gains nothing from a select.
        move_into(hole.dest, right++);
      } else {
        move_into(hole.dest, hole.start++);
      }
      ++hole.dest;
      wins_right = take_right ? wins_right + 1 : 0;
      wins_left = take_right ? 0 : wins_left + 1;
      if (VORN_UNLIKELY((wins_left | wins_right) >= MIN_GALLOP) && hole.start < hole.end && right < v_end) {
        wins_left = wins_right = 0;
        usize k;
        if (take_right) {
          const T& head = *hole.start;
          k = gallop(static_cast<usize>(v_end - right),
                     [&](usize i) { return less(static_cast<const T&>(right[i]), head); });
          move_elements(right, k, hole.dest);
          right += k;
        } else {
          const T& next = *right;
          k = gallop(static_cast<usize>(hole.end - hole.start),
                     [&](usize i) { return !less(next, static_cast<const T&>(hole.start[i])); });
          move_elements(hole.start, k, hole.dest);
          hole.start += k;
        }
        hole.dest += k;
      }
    }
  } else {
    usize n = len - mid;
    fill_buffer(buf, v + mid, n);
    // Backwards: the gap runs from `dest` (the end of what is left of the
    // left run) up to `out`, exactly as long as the buffer's rest.
    MergeHole<T> hole(buf, buf + n, v + mid, buf, n);
    T* out = v_end;
    while (v < hole.dest && buf < hole.end) {
      bool take_left = less(static_cast<const T&>(hole.end[-1]), static_cast<const T&>(hole.dest[-1]));
      if constexpr (BITWISE) {
        T* src = take_left ? hole.dest - 1 : hole.end - 1;
        move_into(--out, src);
        hole.dest -= take_left;
        hole.end -= !take_left;
      } else if (take_left) {
        move_into(--out, --hole.dest);
      } else {
        move_into(--out, --hole.end);
      }
      wins_left = take_left ? wins_left + 1 : 0;
      wins_right = take_left ? 0 : wins_right + 1;
      if (VORN_UNLIKELY((wins_left | wins_right) >= MIN_GALLOP) && v < hole.dest && buf < hole.end) {
        wins_left = wins_right = 0;
        usize k;
        if (take_left) {
          const T& tail = hole.end[-1];
          k = gallop(static_cast<usize>(hole.dest - v), [&](usize i) {
            return less(tail, static_cast<const T&>(hole.dest[-1 - static_cast<vesh::isize>(i)]));
          });
          move_elements_back(hole.dest - k, k, out - k);
          hole.dest -= k;
        } else {
          const T& prev = hole.dest[-1];
          k = gallop(static_cast<usize>(hole.end - buf), [&](usize i) {
            return !less(static_cast<const T&>(hole.end[-1 - static_cast<vesh::isize>(i)]), prev);
          });
          move_elements_back(hole.end - k, k, out - k);
          hole.end -= k;
        }
        out -= k;
      }
    }
  }
}

// Which adjacent pair of runs to merge next (the lower index; runs[i + 1]
// lies left of runs[i]), or n when the stack is in order.
inline usize collapse(const Run* runs, usize n) {
  if (n >= 2 &&
      (runs[n - 1].start == 0 || runs[n - 2].len <= runs[n - 1].len ||
       (n >= 3 && runs[n - 3].len <= runs[n - 2].len + runs[n - 1].len) ||
       (n >= 4 && runs[n - 4].len <= runs[n - 3].len + runs[n - 2].len))) {
    if (n >= 3 && runs[n - 3].len < runs[n - 1].len) return n - 3;
    return n - 2;
  }
  return n;
}

}  // namespace merge

template <class T, class Less>
void merge_sort(T* v, usize len, Less& less) {
  using vesh::slice::sort::insert_head;
  if (len <= merge::MAX_INSERTION) {
    vesh::slice::sort::insertion_sort(v, len, less);
    return;
  }
  merge::Scratch<T> scratch(len);
  merge::Run* runs = scratch.runs();
  usize n = 0;
  auto merge_at = [&](usize r) {
    merge::Run left = runs[r + 1], right = runs[r];
    merge::merge(v + left.start, left.len + right.len, left.len, scratch.buf(), less);
    runs[r] = {left.start, left.len + right.len};
    for (usize i = r + 1; i + 1 < n; ++i) runs[i] = runs[i + 1];
    --n;
  };
  usize end = len;
  while (end > 0) {
    usize start = end - 1;
    if (start > 0) {
      --start;
      if (less(static_cast<const T&>(v[start + 1]), static_cast<const T&>(v[start]))) {
        while (start > 0 && less(static_cast<const T&>(v[start]), static_cast<const T&>(v[start - 1]))) --start;
        vesh::slice::sort::reverse(v + start, end - start);
      } else {
        while (start > 0 && !less(static_cast<const T&>(v[start]), static_cast<const T&>(v[start - 1]))) --start;
      }
    }
    while (start > 0 && end - start < merge::MIN_RUN) {
      --start;
      insert_head(v + start, end - start, less);
    }
    // The invariants keep the stack within its bound; merging the top pair
    // first would also be correct, only slower.
    if (VORN_UNLIKELY(n == scratch.runs_cap())) merge_at(n - 2);
    runs[n++] = {start, end - start};
    end = start;
    for (usize r = merge::collapse(runs, n); r != n; r = merge::collapse(runs, n)) merge_at(r);
  }
}

}  // namespace pilv::slice
