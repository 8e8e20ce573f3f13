// `RawVec<T>`: one heap block for elements of T and the policy by which it
// grows and shrinks. `Vec`, `String` and every other growable buffer of the
// library sit on top of it.
//
//   pilv::raw_vec::RawVec<u32> buf;     // capacity 0, no memory
//   buf.reserve(0, 1);                  // capacity 4: the minimum for larger elements
//   buf.reserve(4, 1);                  // capacity 8: doubled
//   buf.reserve_exact(8, 100);          // capacity 108: exactly what was asked
//
// The buffer knows nothing of which slots hold elements: operations that may
// move the block take the caller's length, so that elements of types that
// are not trivially copyable move with their move constructor instead of
// being copied byte by byte.
//
// Growth (`reserve`): the larger of twice the capacity and the requirement,
// and at least 8 for one-byte elements, 4 for larger ones. An empty buffer
// owns no memory; its pointer is the dangling address `alignof(T)`. A
// capacity whose size in bytes overflows panics with "capacity overflow";
// an allocator without memory ends the process through `handle_alloc_error`.
// The `try_` forms return both failures as a `TryReserveError` instead.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "pilv/alloc/global.hpp"
#include "pilv/collections/try_reserve_error.hpp"
#include "vesh/config.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"

namespace pilv::boxed {
template <class T>
class Box;
}  // namespace pilv::boxed

namespace pilv::raw_vec {

using vesh::u64;
using vesh::u8;
using vesh::usize;

// Panics with "capacity overflow".
[[noreturn]] VORN_EXPORT VORN_COLD void capacity_overflow();

namespace detail {

// The smallest non-zero capacity of amortised growth: tiny blocks cost more
// in allocator overhead than they save; very large elements are not worth
// over-allocating for.
constexpr usize min_non_zero_cap(usize elem_size) { return elem_size == 1 ? 8 : elem_size <= 1024 ? 4 : 1; }

// Raises a reservation failure as the infallible operations do.
[[noreturn]] inline void raise(const collections::TryReserveError& error) {
  if (error.kind() == collections::TryReserveError::Kind::CapacityOverflow) capacity_overflow();
  alloc::handle_alloc_error(*error.layout());
}

// Whether moving a T may throw. Such elements are never moved in place:
// growth moves them into the new block with std::move_if_noexcept (so a
// copyable element is copied) and frees the old block only once every
// element has arrived, so a throw leaves the buffer as it was. This is the
// guarantee std::vector gives.
template <class T>
inline constexpr bool move_may_throw = !std::is_nothrow_move_constructible_v<T>;

// Destroys n elements from `first` on. When a destructor panics, the rest
// are still destroyed while the panic unwinds (a second panic aborts).
template <class T>
void destroy_range(T* first, usize n) {
  if constexpr (!std::is_trivially_destructible_v<T>) {
    struct Rest {
      T* cur;
      T* end;
      ~Rest() {
        while (cur != end) (cur++)->~T();
      }
    } rest{first, first + n};
    while (rest.cur != rest.end) (rest.cur++)->~T();
  }
}

// Moves n elements from `src` to the uninitialised `dst` and ends the
// sources; the ranges may overlap.
template <class T>
void relocate(T* dst, T* src, usize n) {
  if (n == 0 || dst == src) return;
  if constexpr (std::is_trivially_copyable_v<T>) {
    std::memmove(static_cast<void*>(dst), static_cast<const void*>(src), n * sizeof(T));
  } else if (dst < src) {
    for (usize i = 0; i < n; ++i) {
      new (dst + i) T(std::move(src[i]));
      src[i].~T();
    }
  } else {
    for (usize i = n; i-- > 0;) {
      new (dst + i) T(std::move(src[i]));
      src[i].~T();
    }
  }
}

// Copies n bytes between ranges that do not overlap. Appends are mostly a
// few bytes long, and a call into memcpy costs more than the copy itself
// there, so up to 32 bytes (a formatted number, a short word) are moved by
// two overlapping loads and stores.
VORN_INLINE void copy_bytes(u8* dst, const u8* src, usize n) {
  // No object spans more than half the address space. Saying so keeps g++
  // from warning about a memcpy of "up to 2^64 - 1 bytes" where its range
  // analysis loses track of a length (the digit count of an integer).
  if (n > (vesh::USIZE_MAX >> 1)) __builtin_unreachable();
  if (n > 32) {
    std::memcpy(dst, src, n);
  } else if (n > 16) {
    u8 head[16], tail[16];
    std::memcpy(head, src, 16);
    std::memcpy(tail, src + n - 16, 16);
    std::memcpy(dst, head, 16);
    std::memcpy(dst + n - 16, tail, 16);
  } else if (n >= 8) {
    u64 head, tail;
    std::memcpy(&head, src, 8);
    std::memcpy(&tail, src + n - 8, 8);
    std::memcpy(dst, &head, 8);
    std::memcpy(dst + n - 8, &tail, 8);
  } else if (n >= 4) {
    vesh::u32 head, tail;
    std::memcpy(&head, src, 4);
    std::memcpy(&tail, src + n - 4, 4);
    std::memcpy(dst, &head, 4);
    std::memcpy(dst + n - 4, &tail, 4);
  } else if (n > 0) {
    dst[0] = src[0];
    dst[n / 2] = src[n / 2];
    dst[n - 1] = src[n - 1];
  }
}

// Exchanges two live elements with the move constructor alone, the one
// operation every element type of a vector has (assignment may copy).
template <class T>
void swap_elements(T* a, T* b) {
  if constexpr (std::is_trivially_copyable_v<T>) {
    T tmp = *a;
    *a = *b;
    *b = tmp;
  } else {
    T tmp(std::move(*a));
    a->~T();
    new (a) T(std::move(*b));
    b->~T();
    new (b) T(std::move(tmp));
  }
}

}  // namespace detail

template <class T>
class RawVec {
 public:
  constexpr RawVec() noexcept : ptr_(dangling()), cap_(0) {}

  // A buffer of capacity exactly `capacity`, its memory zeroed if asked.
  static RawVec allocate_in(usize capacity, bool zeroed) {
    usize bytes;
    if (__builtin_mul_overflow(capacity, sizeof(T), &bytes)) capacity_overflow();
    RawVec buf;
    if (bytes == 0) return buf;
    alloc::Layout layout = alloc::Layout::from_size_align_unchecked(bytes, alignof(T));
    u8* p = zeroed ? alloc::alloc_zeroed(layout) : alloc::alloc(layout);
    if (VORN_UNLIKELY(p == nullptr)) alloc::handle_alloc_error(layout);
    buf.ptr_ = reinterpret_cast<T*>(p);
    buf.cap_ = capacity;
    return buf;
  }
  static RawVec with_capacity(usize capacity) { return allocate_in(capacity, false); }
  static RawVec with_capacity_zeroed(usize capacity) { return allocate_in(capacity, true); }

  // Takes over a block of `capacity` elements from the global allocator
  // (any pointer for capacity 0).
  static RawVec from_raw_parts(T* ptr, usize capacity) {
    RawVec buf;
    if (capacity != 0) {
      buf.ptr_ = ptr;
      buf.cap_ = capacity;
    }
    return buf;
  }

  RawVec(RawVec&& other) noexcept : ptr_(other.ptr_), cap_(other.cap_) {
    other.ptr_ = dangling();
    other.cap_ = 0;
  }
  RawVec& operator=(RawVec&& other) noexcept {
    if (this != &other) {
      release();
      ptr_ = std::exchange(other.ptr_, dangling());
      cap_ = std::exchange(other.cap_, 0);
    }
    return *this;
  }
  RawVec(const RawVec&) = delete;
  RawVec& operator=(const RawVec&) = delete;
  ~RawVec() { release(); }

  T* ptr() const { return ptr_; }
  usize capacity() const { return cap_; }

  // Room for `additional` more after `len`, by amortised growth.
  VORN_INLINE void reserve(usize len, usize additional) {
    if (VORN_UNLIKELY(cap_ - len < additional)) grow_amortized_or_raise(len, additional);
  }
  // The growth of a push into a full buffer.
  void reserve_for_push(usize len) { grow_amortized_or_raise(len, 1); }
  // Room for exactly `additional` more after `len`.
  void reserve_exact(usize len, usize additional) {
    if (cap_ - len >= additional) return;
    vesh::Result<void, collections::TryReserveError> r = grow_exact(len, additional);
    if (VORN_UNLIKELY(r.is_err())) detail::raise(r.error_unchecked());
  }
  vesh::Result<void, collections::TryReserveError> try_reserve(usize len, usize additional) {
    if (cap_ - len >= additional) return vesh::Ok();
    return grow_amortized(len, additional);
  }
  vesh::Result<void, collections::TryReserveError> try_reserve_exact(usize len, usize additional) {
    if (cap_ - len >= additional) return vesh::Ok();
    return grow_exact(len, additional);
  }

  // Shrinks the block to `amount` elements, of which the first `len` are
  // live; amount 0 frees it. Panics "Tried to shrink to a larger capacity"
  // when `amount` exceeds the capacity.
  void shrink_to_fit(usize amount, usize len, vesh::panic::Location loc = vesh::panic::Location::caller()) {
    if (VORN_UNLIKELY(amount > cap_)) vesh::panicking::panic("Tried to shrink to a larger capacity", loc);
    if (cap_ == 0) return;
    if (amount == 0) {
      release();
      ptr_ = dangling();
      cap_ = 0;
      return;
    }
    // amount <= cap_, so the size cannot overflow.
    usize bytes = amount * sizeof(T);
    if (VORN_UNLIKELY(!move_block(len, amount, bytes)))
      alloc::handle_alloc_error(alloc::Layout::from_size_align_unchecked(bytes, alignof(T)));
  }
  // The same for buffers whose elements need no constructor to move.
  void shrink_to_fit(usize amount, vesh::panic::Location loc = vesh::panic::Location::caller())
    requires std::is_trivially_copyable_v<T>
  {
    shrink_to_fit(amount, amount, loc);
  }

  // Hands the block to a boxed slice of its first `len` elements, which must
  // be all of them: the box frees exactly `len` elements' worth. Needs
  // pilv/boxed/boxed_slice.hpp where it is called.
  boxed::Box<T[]> into_box(usize len) {
    return boxed::Box<T[]>::from_raw_parts(into_raw(), len);
  }

  // Gives up the block without freeing it.
  T* into_raw() {
    T* p = ptr_;
    ptr_ = dangling();
    cap_ = 0;
    return p;
  }

 private:
  static T* dangling() { return reinterpret_cast<T*>(alignof(T)); }

  void release() {
    if (cap_ != 0) alloc::dealloc(reinterpret_cast<u8*>(ptr_), layout());
  }
  alloc::Layout layout() const { return alloc::Layout::from_size_align_unchecked(cap_ * sizeof(T), alignof(T)); }

  VORN_NOINLINE void grow_amortized_or_raise(usize len, usize additional) {
    vesh::Result<void, collections::TryReserveError> r = grow_amortized(len, additional);
    if (VORN_UNLIKELY(r.is_err())) detail::raise(r.error_unchecked());
  }

  vesh::Result<void, collections::TryReserveError> grow_amortized(usize len, usize additional) {
    usize required;
    if (__builtin_add_overflow(len, additional, &required))
      return vesh::Err(collections::TryReserveError::capacity_overflow());
    // The capacity is bounded by the address space, so doubling it cannot
    // overflow; the saturating form only keeps that obvious.
    usize doubled = cap_ > (vesh::USIZE_MAX >> 1) ? vesh::USIZE_MAX : cap_ * 2;
    usize cap = doubled > required ? doubled : required;
    usize min = detail::min_non_zero_cap(sizeof(T));
    return grow_to(len, cap > min ? cap : min);
  }
  vesh::Result<void, collections::TryReserveError> grow_exact(usize len, usize additional) {
    usize required;
    if (__builtin_add_overflow(len, additional, &required))
      return vesh::Err(collections::TryReserveError::capacity_overflow());
    return grow_to(len, required);
  }

  // Replaces the block by one of `capacity` elements; the buffer changes
  // only on success.
  vesh::Result<void, collections::TryReserveError> grow_to(usize len, usize capacity) {
    usize bytes;
    if (__builtin_mul_overflow(capacity, sizeof(T), &bytes))
      return vesh::Err(collections::TryReserveError::capacity_overflow());
    if (bytes == 0) return vesh::Ok();
    alloc::Layout layout = alloc::Layout::from_size_align_unchecked(bytes, alignof(T));
    if (cap_ != 0) {
      if (VORN_UNLIKELY(!move_block(len, capacity, bytes)))
        return vesh::Err(collections::TryReserveError::alloc_error(layout));
      return vesh::Ok();
    }
    T* p = reinterpret_cast<T*>(alloc::alloc(layout));
    if (VORN_UNLIKELY(p == nullptr)) return vesh::Err(collections::TryReserveError::alloc_error(layout));
    ptr_ = p;
    cap_ = capacity;
    return vesh::Ok();
  }

  // Replaces the block by one of `capacity` elements (`bytes` bytes) that
  // holds the first `len` elements of the current one; false, with the
  // buffer untouched, when the allocator has no memory.
  bool move_block(usize len, usize capacity, usize bytes) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      T* p = reinterpret_cast<T*>(alloc::realloc(reinterpret_cast<u8*>(ptr_), layout(), bytes));
      if (p == nullptr) return false;
      ptr_ = p;
      cap_ = capacity;
      return true;
    } else {
      alloc::Layout new_layout = alloc::Layout::from_size_align_unchecked(bytes, alignof(T));
      T* p = reinterpret_cast<T*>(alloc::alloc(new_layout));
      if (p == nullptr) return false;
      if constexpr (detail::move_may_throw<T>) {
        // Everything arrives before anything is let go; a throw drops the
        // new block and what reached it.
        struct Undo {
          T* p;
          usize made;
          alloc::Layout layout;
          ~Undo() {
            if (p == nullptr) return;
            detail::destroy_range(p, made);
            alloc::dealloc(reinterpret_cast<u8*>(p), layout);
          }
        } undo{p, 0, new_layout};
        for (; undo.made < len; ++undo.made) new (p + undo.made) T(std::move_if_noexcept(ptr_[undo.made]));
        undo.p = nullptr;
        // The old block goes even when an old element's destructor panics.
        struct Free {
          T* p;
          alloc::Layout layout;
          ~Free() { alloc::dealloc(reinterpret_cast<u8*>(p), layout); }
        } old{ptr_, layout()};
        ptr_ = p;
        cap_ = capacity;
        detail::destroy_range(old.p, len);
      } else {
        detail::relocate(p, ptr_, len);
        release();
        ptr_ = p;
        cap_ = capacity;
      }
      return true;
    }
  }

  T* ptr_;
  usize cap_;
};

}  // namespace pilv::raw_vec
