// `Arc<T>`: one T on the heap, shared by every clone and freed with the last
// one; `Weak<T>`: a handle that keeps the block but not the value alive.
//
//   auto a = pilv::sync::make_arc<Point>(1, 2);    // constructs in place
//   pilv::sync::Arc<Point> b = a.clone();           // or a copy: the same value
//   Arc<Point>::strong_count(a);                    // 2
//   pilv::sync::Weak<Point> w = Arc<Point>::downgrade(a);
//   w.upgrade();                                    // Some(Arc) while a strong handle lives
//   Arc<Point>::ptr_eq(a, b);                       // true
//   Arc<Point>::try_unwrap(std::move(a));           // Err(a) back: b still shares it
//
// The counts are atomic, so clones may live on different threads; the value
// itself is shared, so T must be safe to use from all of them. The weak
// count includes one reference that all strong handles hold together; the
// block is freed when it reaches zero. A count that would pass the largest
// signed machine word ends the process with the trap instruction: such a
// count can only come from leaked handles, and wrapping would free a value
// still in use. Display and Debug are those of T.
#pragma once

#include <atomic>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "pilv/alloc/global.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"

namespace pilv::sync {

template <class T>
class Weak;

namespace detail {

// The largest count a handle may leave behind.
inline constexpr vesh::usize MAX_REFCOUNT = static_cast<vesh::usize>(std::numeric_limits<vesh::isize>::max());
// The weak count while `get_mut` checks for uniqueness: `downgrade` waits.
inline constexpr vesh::usize WEAK_LOCKED = vesh::USIZE_MAX;

template <class T>
struct ArcInner {
  std::atomic<vesh::usize> strong;
  std::atomic<vesh::usize> weak;
  T data;

  template <class... A>
  explicit ArcInner(A&&... args) : strong(1), weak(1), data(std::forward<A>(args)...) {}
};

template <class T>
ArcInner<T>* arc_allocate_uninit() {
  alloc::Layout layout = alloc::Layout::new_<ArcInner<T>>();
  vesh::u8* p = alloc::alloc(layout);
  if (VORN_UNLIKELY(p == nullptr)) alloc::handle_alloc_error(layout);
  return reinterpret_cast<ArcInner<T>*>(p);
}

template <class T>
void arc_free(ArcInner<T>* inner) {
  alloc::dealloc(reinterpret_cast<vesh::u8*>(inner), alloc::Layout::new_<ArcInner<T>>());
}

// Drops one weak reference; the last one frees the block.
template <class T>
void arc_release_weak(ArcInner<T>* inner) {
  if (inner->weak.fetch_sub(1, std::memory_order_release) == 1) {
    // An acquire load of the count itself rather than a fence: the same
    // ordering, and one that the thread sanitizer can see.
    (void)inner->weak.load(std::memory_order_acquire);
    arc_free(inner);
  }
}

}  // namespace detail

template <class T>
class Arc {
  static_assert(!std::is_array_v<T> && !std::is_reference_v<T>, "Arc holds one object");
  using Inner = detail::ArcInner<T>;

 public:
  // Arc::new: moves the value into a new block.
  explicit Arc(T value) : ptr_(allocate(std::move(value))) {}
  // Constructs the value in place; for types that cannot move.
  template <class... A>
  static Arc make(A&&... args) {
    return Arc(allocate(std::forward<A>(args)...));
  }

  // A copy is a clone: one more handle to the same value.
  Arc(const Arc& other) : ptr_(other.ptr_) { increment_strong(); }
  Arc& operator=(const Arc& other) {
    if (ptr_ != other.ptr_) {
      Arc copy(other);
      std::swap(ptr_, copy.ptr_);
    }
    return *this;
  }
  Arc(Arc&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  Arc& operator=(Arc&& other) noexcept {
    if (this != &other) {
      // `other` may live inside the value this handle lets go of.
      Arc old(std::move(*this));
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }
  // Never throws and never asks T: a panic escaping the value's destructor
  // ends the process.
  ~Arc() { release(); }

  Arc clone() const { return Arc(*this); }

  // The shared value. A moved-from handle holds nothing.
  T* get() const { return ptr_ != nullptr ? &ptr_->data : nullptr; }
  T& operator*() const { return ptr_->data; }
  T* operator->() const { return &ptr_->data; }

  static vesh::usize strong_count(const Arc& a) { return a.ptr_->strong.load(std::memory_order_acquire); }
  // The number of Weak handles (not counting the one all strong handles
  // share).
  static vesh::usize weak_count(const Arc& a) {
    vesh::usize n = a.ptr_->weak.load(std::memory_order_acquire);
    return n == detail::WEAK_LOCKED ? 0 : n - 1;
  }
  // True when both handles share one value.
  static bool ptr_eq(const Arc& a, const Arc& b) { return a.ptr_ == b.ptr_; }

  static Weak<T> downgrade(const Arc& a);

  // The value for change, when no other strong or weak handle can see it.
  static vesh::Option<T&> get_mut(Arc& a) {
    if (a.is_unique()) return vesh::Option<T&>(a.ptr_->data);
    return vesh::None;
  }

  // The value itself when this is its only strong handle (weak handles
  // then fail to upgrade); otherwise the handle back.
  static vesh::Result<T, Arc> try_unwrap(Arc a) {
    vesh::usize one = 1;
    if (!a.ptr_->strong.compare_exchange_strong(one, 0, std::memory_order_relaxed, std::memory_order_relaxed))
      return vesh::Err(std::move(a));
    (void)a.ptr_->strong.load(std::memory_order_acquire);
    Inner* inner = std::exchange(a.ptr_, nullptr);
    // The implicit weak reference goes even if moving the value out panics.
    struct ReleaseWeak {
      Inner* inner;
      ~ReleaseWeak() { detail::arc_release_weak(inner); }
    } guard{inner};
    T value(std::move(inner->data));
    inner->data.~T();
    return vesh::Ok(std::move(value));
  }

  vesh::fmt::Result display(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Display, T>
  {
    return vesh::fmt::Display<T>::fmt(ptr_->data, f);
  }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    return vesh::fmt::Debug<T>::fmt(ptr_->data, f);
  }

 private:
  friend class Weak<T>;
  explicit Arc(Inner* inner) : ptr_(inner) {}

  template <class... A>
  static Inner* allocate(A&&... args) {
    Inner* p = detail::arc_allocate_uninit<T>();
    // A constructor that panics must not leak the block.
    struct Free {
      Inner* p;
      ~Free() {
        if (p != nullptr) detail::arc_free(p);
      }
    } guard{p};
    new (p) Inner(std::forward<A>(args)...);
    guard.p = nullptr;
    return p;
  }

  void increment_strong() const {
    // Relaxed is enough: a new handle is made from an existing one, which
    // keeps the value alive meanwhile.
    if (VORN_UNLIKELY(ptr_->strong.fetch_add(1, std::memory_order_relaxed) > detail::MAX_REFCOUNT))
      __builtin_trap();
  }

  bool is_unique() {
    // Locking the weak count keeps a concurrent `downgrade` from slipping in
    // between the two checks.
    vesh::usize one = 1;
    if (ptr_->weak.compare_exchange_strong(one, detail::WEAK_LOCKED, std::memory_order_acquire,
                                           std::memory_order_relaxed)) {
      bool unique = ptr_->strong.load(std::memory_order_acquire) == 1;
      ptr_->weak.store(1, std::memory_order_release);
      return unique;
    }
    return false;
  }

  void release() {
    Inner* p = std::exchange(ptr_, nullptr);
    if (p == nullptr) return;
    if (p->strong.fetch_sub(1, std::memory_order_release) != 1) return;
    // Everything other handles did to the value happens before it goes.
    (void)p->strong.load(std::memory_order_acquire);
    struct ReleaseWeak {
      Inner* p;
      ~ReleaseWeak() { detail::arc_release_weak(p); }
    } guard{p};
    p->data.~T();
  }

  Inner* ptr_;
};

template <class T>
class Weak {
  using Inner = detail::ArcInner<T>;

 public:
  // A handle to nothing: it never upgrades and allocates nothing.
  constexpr Weak() : ptr_(nullptr) {}

  Weak(const Weak& other) : ptr_(other.ptr_) {
    if (ptr_ != nullptr && VORN_UNLIKELY(ptr_->weak.fetch_add(1, std::memory_order_relaxed) > detail::MAX_REFCOUNT))
      __builtin_trap();
  }
  Weak& operator=(const Weak& other) {
    if (ptr_ != other.ptr_) {
      Weak copy(other);
      std::swap(ptr_, copy.ptr_);
    }
    return *this;
  }
  Weak(Weak&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  Weak& operator=(Weak&& other) noexcept {
    if (this != &other) {
      release();
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }
  ~Weak() { release(); }

  Weak clone() const { return Weak(*this); }

  // A strong handle while the value lives.
  vesh::Option<Arc<T>> upgrade() const {
    if (ptr_ == nullptr) return vesh::None;
    vesh::usize n = ptr_->strong.load(std::memory_order_relaxed);
    do {
      if (n == 0) return vesh::None;
      if (VORN_UNLIKELY(n > detail::MAX_REFCOUNT)) __builtin_trap();
    } while (!ptr_->strong.compare_exchange_weak(n, n + 1, std::memory_order_acquire, std::memory_order_relaxed));
    return vesh::Option<Arc<T>>(Arc<T>(ptr_));
  }

  vesh::usize strong_count() const { return ptr_ == nullptr ? 0 : ptr_->strong.load(std::memory_order_acquire); }
  // The number of Weak handles; 0 once the value is gone.
  vesh::usize weak_count() const {
    if (ptr_ == nullptr) return 0;
    vesh::usize weak = ptr_->weak.load(std::memory_order_acquire);
    vesh::usize strong = ptr_->strong.load(std::memory_order_acquire);
    return strong == 0 ? 0 : weak - 1;
  }
  // True when both handles point to the same block (two empty ones do too).
  static bool ptr_eq(const Weak& a, const Weak& b) { return a.ptr_ == b.ptr_; }

 private:
  friend class Arc<T>;
  explicit Weak(Inner* inner) : ptr_(inner) {}

  void release() {
    Inner* p = std::exchange(ptr_, nullptr);
    if (p != nullptr) detail::arc_release_weak(p);
  }

  Inner* ptr_;
};

template <class T>
Weak<T> Arc<T>::downgrade(const Arc& a) {
  Inner* p = a.ptr_;
  vesh::usize n = p->weak.load(std::memory_order_relaxed);
  for (;;) {
    // `get_mut` holds the weak count for a moment.
    if (n == detail::WEAK_LOCKED) {
      n = p->weak.load(std::memory_order_relaxed);
      continue;
    }
    if (VORN_UNLIKELY(n > detail::MAX_REFCOUNT)) __builtin_trap();
    if (p->weak.compare_exchange_weak(n, n + 1, std::memory_order_acquire, std::memory_order_relaxed))
      return Weak<T>(p);
  }
}

// A new Arc holding a T made from `args`.
template <class T, class... A>
Arc<T> make_arc(A&&... args) {
  return Arc<T>::make(std::forward<A>(args)...);
}

}  // namespace pilv::sync

namespace pilv {
using sync::Arc;
using sync::make_arc;
using sync::Weak;
}  // namespace pilv
