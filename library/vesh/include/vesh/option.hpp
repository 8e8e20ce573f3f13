// `Option<T>`: a value that may be absent.
//
//   vesh::Option<int> a = vesh::Some(3);
//   vesh::Option<int> b = vesh::None;
//   a.unwrap();            // 3
//   b.unwrap();            // panics "called `Option::unwrap()` on a `None` value"
//   b.unwrap_or(7);        // 7
//   b.expect("no value");  // panics "no value"
//
// `Option<T&>` holds a reference. Access through `*`, `->`, `unwrap` and
// `expect` is checked: an empty option panics with the caller's location.
// The borrowing accessors (`as_ref`, `as_mut`, `get_or_insert`) do not
// compile on a temporary, whose value would die under the borrow; `*` and
// `unwrap` of a temporary move the value out.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panicking.hpp"

namespace vesh::option {

struct NoneType {
  explicit constexpr NoneType(int) {}
};
inline constexpr NoneType None{0};

inline constexpr const char* UNWRAP_NONE_MESSAGE = "called `Option::unwrap()` on a `None` value";

template <class T, bool Trivial = std::is_trivially_copyable_v<T>&& std::is_trivially_destructible_v<T>>
struct OptionStorage;

// Trivially copyable content keeps the option trivially copyable, so small
// options travel in registers.
template <class T>
struct OptionStorage<T, true> {
  bool some_;
  union {
    char none_;
    T value_;
  };
  constexpr OptionStorage() : some_(false), none_(0) {}
  constexpr void reset() { some_ = false; }
};

template <class T>
struct OptionStorage<T, false> {
  bool some_;
  union {
    char none_;
    T value_;
  };
  constexpr OptionStorage() : some_(false), none_(0) {}
  // A copy or a move of None zeroes the value's bytes. They are read only
  // under the flag, but where such an option is moved again (a sort's
  // temporary of a struct holding one), g++ reads them as uninitialised
  // (-Wmaybe-uninitialized) in programs that build with -Werror.
  constexpr OptionStorage(const OptionStorage& other) : some_(other.some_) {
    if (some_)
      new (&value_) T(other.value_);
    else
      clear_bytes();
  }
  constexpr OptionStorage(OptionStorage&& other) noexcept(std::is_nothrow_move_constructible_v<T>)
      : some_(other.some_) {
    if (some_)
      new (&value_) T(std::move(other.value_));
    else
      clear_bytes();
  }
  // The source may live inside the value being replaced
  // (`node = std::move(node->next)`), so it is copied or moved out before
  // that value dies. The copy is a plain T, made on the one path that has a
  // value: an optional copy read under its flag is what g++'s
  // maybe-uninitialized analysis misreads once this is inlined.
  constexpr OptionStorage& operator=(const OptionStorage& other) {
    if (this == &other) return *this;
    if (!some_) return assign_to_empty(other);
    if (!other.some_) {
      reset();
      return *this;
    }
    return replace_with(T(other.value_));
  }
  constexpr OptionStorage& operator=(OptionStorage&& other) noexcept(
      std::is_nothrow_move_constructible_v<T>&& std::is_nothrow_destructible_v<T>) {
    if (this == &other) return *this;
    if (!some_) return assign_to_empty(std::move(other));
    if (!other.some_) {
      reset();
      return *this;
    }
    return replace_with(T(std::move(other.value_)));
  }
  // A panic may unwind out of a destructor of T.
  constexpr ~OptionStorage() noexcept(std::is_nothrow_destructible_v<T>) { reset(); }
  constexpr void reset() {
    if (some_) {
      some_ = false;
      value_.~T();
    }
  }

 private:
  constexpr void clear_bytes() {
    if (!std::is_constant_evaluated()) __builtin_memset(static_cast<void*>(&value_), 0, sizeof(T));
  }
  // A value destructor that panics leaves None; `incoming` dies with it.
  constexpr OptionStorage& replace_with(T&& incoming) {
    reset();
    new (&value_) T(std::move(incoming));
    some_ = true;
    return *this;
  }
  template <class Other>
  constexpr OptionStorage& assign_to_empty(Other&& other) {
    if (other.some_) {
      new (&value_) T(std::forward<Other>(other).value_);
      some_ = true;
    }
    return *this;
  }
};

template <class T>
class Option : private OptionStorage<T> {
  using OptionStorage<T>::some_;
  using OptionStorage<T>::value_;
  using OptionStorage<T>::reset;

 public:
  using value_type = T;

  constexpr Option() {}
  constexpr Option(NoneType) {}
  constexpr Option(const T& value) { emplace(value); }
  constexpr Option(T&& value) { emplace(std::move(value)); }

  constexpr bool is_some() const { return some_; }
  constexpr bool is_none() const { return !some_; }
  constexpr explicit operator bool() const { return some_; }

  constexpr T& unwrap(panic::Location loc = panic::Location::caller()) & {
    if (VORN_UNLIKELY(!some_)) panicking::panic(UNWRAP_NONE_MESSAGE, loc);
    return value_;
  }
  constexpr const T& unwrap(panic::Location loc = panic::Location::caller()) const& {
    if (VORN_UNLIKELY(!some_)) panicking::panic(UNWRAP_NONE_MESSAGE, loc);
    return value_;
  }
  constexpr T unwrap(panic::Location loc = panic::Location::caller()) && {
    if (VORN_UNLIKELY(!some_)) panicking::panic(UNWRAP_NONE_MESSAGE, loc);
    return std::move(value_);
  }
  constexpr T& expect(str msg, panic::Location loc = panic::Location::caller()) & {
    if (VORN_UNLIKELY(!some_)) expect_failed(msg, loc);
    return value_;
  }
  constexpr const T& expect(str msg, panic::Location loc = panic::Location::caller()) const& {
    if (VORN_UNLIKELY(!some_)) expect_failed(msg, loc);
    return value_;
  }
  constexpr T expect(str msg, panic::Location loc = panic::Location::caller()) && {
    if (VORN_UNLIKELY(!some_)) expect_failed(msg, loc);
    return std::move(value_);
  }
  // On a temporary the value is moved out rather than borrowed, as by
  // `unwrap`.
  constexpr T& operator*() & { return unwrap(); }
  constexpr const T& operator*() const& { return unwrap(); }
  constexpr T operator*() && { return std::move(*this).unwrap(); }
  constexpr T* operator->() { return &unwrap(); }
  constexpr const T* operator->() const { return &unwrap(); }

  constexpr T unwrap_or(T fallback) const& { return some_ ? value_ : std::move(fallback); }
  constexpr T unwrap_or(T fallback) && { return some_ ? std::move(value_) : std::move(fallback); }
  template <class F>
  constexpr T unwrap_or_else(F&& f) && {
    if (some_) return std::move(value_);
    return f();
  }
  // The value, or T's default-constructed value.
  constexpr T unwrap_or_default() && { return some_ ? std::move(value_) : T(); }

  template <class F>
  constexpr auto map(F&& f) && -> Option<std::invoke_result_t<F, T>> {
    if (some_) return std::forward<F>(f)(std::move(value_));
    return None;
  }
  template <class F>
  constexpr auto map(F&& f) const& -> Option<std::invoke_result_t<F, const T&>> {
    if (some_) return std::forward<F>(f)(value_);
    return None;
  }
  template <class F>
  constexpr auto and_then(F&& f) && -> std::invoke_result_t<F, T> {
    if (some_) return std::forward<F>(f)(std::move(value_));
    return None;
  }

  // The value borrowed. Not on a temporary, whose value would die first.
  constexpr Option<const T&> as_ref() const&;
  constexpr Option<T&> as_mut() &;
  void as_ref() const&& = delete;
  void as_mut() && = delete;

  // Moves the value out and leaves None.
  constexpr Option take() {
    Option out(std::move(*this));
    reset();
    return out;
  }
  // Puts `value` in and returns the old content.
  constexpr Option replace(T value) {
    Option out(std::move(*this));
    reset();
    emplace(std::move(value));
    return out;
  }
  // Puts `value` in if empty and returns the content.
  constexpr T& get_or_insert(T value) & {
    if (!some_) emplace(std::move(value));
    return value_;
  }
  void get_or_insert(T value) && = delete;

  friend constexpr bool operator==(const Option& a, const Option& b) {
    if (a.some_ != b.some_) return false;
    return !a.some_ || a.value_ == b.value_;
  }
  friend constexpr bool operator==(const Option& a, NoneType) { return !a.some_; }

 private:
  template <class U>
  constexpr void emplace(U&& value) {
    new (&value_) T(std::forward<U>(value));
    some_ = true;
  }
};

// An optional reference: a pointer that may be null.
template <class T>
class Option<T&> {
 public:
  using value_type = T&;

  constexpr Option() : ptr_(nullptr) {}
  constexpr Option(NoneType) : ptr_(nullptr) {}
  constexpr Option(T& value) : ptr_(&value) {}

  constexpr bool is_some() const { return ptr_ != nullptr; }
  constexpr bool is_none() const { return ptr_ == nullptr; }
  constexpr explicit operator bool() const { return ptr_ != nullptr; }

  constexpr T& unwrap(panic::Location loc = panic::Location::caller()) const {
    if (VORN_UNLIKELY(ptr_ == nullptr)) panicking::panic(UNWRAP_NONE_MESSAGE, loc);
    return *ptr_;
  }
  constexpr T& expect(str msg, panic::Location loc = panic::Location::caller()) const {
    if (VORN_UNLIKELY(ptr_ == nullptr)) expect_failed(msg, loc);
    return *ptr_;
  }
  constexpr T& operator*() const { return unwrap(); }
  constexpr T* operator->() const { return &unwrap(); }
  constexpr T& unwrap_or(T& fallback) const { return ptr_ ? *ptr_ : fallback; }
  template <class F>
  constexpr auto map(F&& f) const -> Option<std::invoke_result_t<F, T&>> {
    if (ptr_) return std::forward<F>(f)(*ptr_);
    return None;
  }
  // A copy of the referenced value.
  constexpr Option<std::remove_const_t<T>> cloned() const {
    if (ptr_) return *ptr_;
    return None;
  }
  constexpr Option take() {
    Option out = *this;
    ptr_ = nullptr;
    return out;
  }

  friend constexpr bool operator==(const Option& a, const Option& b) {
    if (a.is_some() != b.is_some()) return false;
    return a.is_none() || *a.ptr_ == *b.ptr_;
  }
  friend constexpr bool operator==(const Option& a, NoneType) { return a.ptr_ == nullptr; }

 private:
  T* ptr_;
};

template <class T>
constexpr Option<const T&> Option<T>::as_ref() const& {
  if (some_) return Option<const T&>(value_);
  return None;
}
template <class T>
constexpr Option<T&> Option<T>::as_mut() & {
  if (some_) return Option<T&>(value_);
  return None;
}

template <class T>
constexpr Option<std::decay_t<T>> Some(T&& value) {
  return Option<std::decay_t<T>>(std::forward<T>(value));
}

}  // namespace vesh::option

namespace vesh {
using option::None;
using option::Option;
using option::Some;
}  // namespace vesh
