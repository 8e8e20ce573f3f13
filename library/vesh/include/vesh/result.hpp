// `Result<T, E>`: the outcome of a fallible operation, a value or an error.
//
//   vesh::Result<int, Error> r = vesh::Ok(3);
//   vesh::Result<void, Error> done = vesh::Ok();
//   r = vesh::Err(Error{});
//   r.unwrap();   // panics "called `Result::unwrap()` on an `Err` value: {error:?}"
//   *r;           // the same, as `r->member` is
//   r.as_ref();   // Result<const int&, const Error&>, borrowing r
//
// `T` may be void. Every fallible operation of the library returns one; the
// type is [[nodiscard]]. Inside a function that returns a Result,
// VORN_TRY(expr) yields the value of `expr` or returns its error.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"

namespace vesh::result {

// What `Ok(value)` and `Err(error)` build; each converts to any Result whose
// value or error type it can initialise.
template <class T>
struct OkValue {
  T value;
};
template <>
struct OkValue<void> {};
template <class E>
struct ErrValue {
  E error;
};

template <class T>
constexpr OkValue<std::decay_t<T>> Ok(T&& value) {
  return {std::forward<T>(value)};
}
constexpr OkValue<void> Ok() { return {}; }
template <class E>
constexpr ErrValue<std::decay_t<E>> Err(E&& error) {
  return {std::forward<E>(error)};
}

// Debug-formats `error` and panics with "{msg}: {error:?}". Defined with the
// formatting engine, which Result cannot include.
template <class E>
[[noreturn]] void unwrap_failed_with(str msg, const E& error, panic::Location loc);

namespace detail {

// A reference content (`Result<const T&, const E&>`, as `as_ref` gives) is
// held as a pointer; `borrow` and `take` give the reference back.
template <class T>
struct RefSlot {
  T* ptr;
  constexpr RefSlot(T& target) : ptr(&target) {}
};
template <class T>
inline constexpr bool is_ref_slot = false;
template <class T>
inline constexpr bool is_ref_slot<RefSlot<T>> = true;

template <class T>
using Slot = std::conditional_t<std::is_reference_v<T>, RefSlot<std::remove_reference_t<T>>, T>;
template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, Unit, Slot<T>>;

// The content as a reference: the referenced object for a reference slot.
template <class S>
constexpr decltype(auto) borrow(S& slot) {
  if constexpr (is_ref_slot<std::remove_const_t<S>>)
    return *slot.ptr;
  else
    return (slot);
}
// The content moved out, or the reference of a reference slot.
template <class S>
constexpr decltype(auto) take(S& slot) {
  if constexpr (is_ref_slot<S>)
    return *slot.ptr;
  else
    return std::move(slot);
}

template <class T, class E,
          bool Trivial = std::is_trivially_copyable_v<T>&& std::is_trivially_copyable_v<E>&&
              std::is_trivially_destructible_v<T>&& std::is_trivially_destructible_v<E>>
struct ResultStorage;

// Trivially copyable contents keep the result trivially copyable, so a
// `fmt::Result` is returned in a register.
struct InPlaceOk {};
struct InPlaceErr {};

template <class T, class E>
struct ResultStorage<T, E, true> {
  bool ok_;
  union {
    T value_;
    E error_;
  };
  template <class U>
  constexpr ResultStorage(InPlaceOk, U&& value) : ok_(true), value_(std::forward<U>(value)) {}
  template <class F>
  constexpr ResultStorage(InPlaceErr, F&& error) : ok_(false), error_(std::forward<F>(error)) {}
  constexpr void destroy() {}
};

template <class T, class E>
struct ResultStorage<T, E, false> {
  bool ok_;
  union {
    T value_;
    E error_;
  };
  template <class U>
  constexpr ResultStorage(InPlaceOk, U&& value) : ok_(true), value_(std::forward<U>(value)) {}
  template <class F>
  constexpr ResultStorage(InPlaceErr, F&& error) : ok_(false), error_(std::forward<F>(error)) {}
  // A copy or a move zeroes its storage first. Each content is read only
  // under the flag, but where such a result is moved again (a sort's
  // temporary of a struct holding one), g++ reads the other content's bytes
  // as uninitialised (-Wmaybe-uninitialized, -Wuninitialized) in programs
  // that build with -Werror.
  constexpr ResultStorage(const ResultStorage& other) : ok_(other.ok_) {
    clear_bytes();
    if (ok_)
      new (&value_) T(other.value_);
    else
      new (&error_) E(other.error_);
  }
  constexpr ResultStorage(ResultStorage&& other) noexcept(
      std::is_nothrow_move_constructible_v<T>&& std::is_nothrow_move_constructible_v<E>)
      : ok_(other.ok_) {
    clear_bytes();
    if (ok_)
      new (&value_) T(std::move(other.value_));
    else
      new (&error_) E(std::move(other.error_));
  }
  // A result always holds one live content. The source is copied or moved
  // out first, because it may live inside the content being replaced, and a
  // copy that panics then leaves this result untouched. The new content is
  // moved in even when the old one's destructor panics, so nothing is
  // destroyed twice.
  constexpr ResultStorage& operator=(const ResultStorage& other) {
    if (this == &other) return *this;
    ResultStorage incoming(other);
    return *this = std::move(incoming);
  }
  constexpr ResultStorage& operator=(ResultStorage&& other) noexcept(
      std::is_nothrow_move_constructible_v<T>&& std::is_nothrow_move_constructible_v<E>&&
          std::is_nothrow_destructible_v<T>&& std::is_nothrow_destructible_v<E>) {
    if (this == &other) return *this;
    ResultStorage incoming(std::move(other));
    struct MoveIn {
      ResultStorage* self;
      ResultStorage* from;
      ~MoveIn() {
        self->ok_ = from->ok_;
        if (self->ok_)
          new (&self->value_) T(std::move(from->value_));
        else
          new (&self->error_) E(std::move(from->error_));
      }
    } move_in{this, &incoming};
    destroy();
    return *this;
  }
  // A panic may unwind out of a destructor of T or E.
  constexpr ~ResultStorage() noexcept(std::is_nothrow_destructible_v<T>&& std::is_nothrow_destructible_v<E>) {
    destroy();
  }
  constexpr void destroy() {
    if (ok_)
      value_.~T();
    else
      error_.~E();
  }
  void clear_bytes() {
    __builtin_memset(static_cast<void*>(&value_), 0, sizeof(T) > sizeof(E) ? sizeof(T) : sizeof(E));
  }
};

}  // namespace detail

inline constexpr const char* UNWRAP_ERR_MESSAGE = "called `Result::unwrap()` on an `Err` value";

template <class T, class E>
class [[nodiscard]] Result : private detail::ResultStorage<detail::Stored<T>, detail::Slot<E>> {
  using Value = detail::Stored<T>;
  using ErrorSlot = detail::Slot<E>;
  using Storage = detail::ResultStorage<Value, ErrorSlot>;
  using Storage::error_;
  using Storage::ok_;
  using Storage::value_;

  // A reference to U, or void for void.
  template <class U>
  using RefTo = std::conditional_t<std::is_void_v<U>, void, std::add_lvalue_reference_t<U>>;

 public:
  using value_type = T;
  using error_type = E;

  template <class U>
    requires std::is_constructible_v<Value, U&&>
  constexpr Result(OkValue<U>&& ok) : Storage(detail::InPlaceOk{}, std::forward<U>(ok.value)) {}
  constexpr Result(OkValue<void>)
    requires std::is_void_v<T>
  : Storage(detail::InPlaceOk{}, Unit{}) {}
  template <class F>
    requires std::is_constructible_v<ErrorSlot, F&&>
  constexpr Result(ErrValue<F>&& err) : Storage(detail::InPlaceErr{}, std::forward<F>(err.error)) {}

  constexpr bool is_ok() const { return ok_; }
  constexpr bool is_err() const { return !ok_; }

  // The value; panics with the error's Debug form if there is none.
  constexpr decltype(auto) unwrap(panic::Location loc = panic::Location::caller()) & {
    if (VORN_UNLIKELY(!ok_)) unwrap_failed_with(UNWRAP_ERR_MESSAGE, error(), loc);
    if constexpr (!std::is_void_v<T>) return detail::borrow(value_);
  }
  constexpr decltype(auto) unwrap(panic::Location loc = panic::Location::caller()) const& {
    if (VORN_UNLIKELY(!ok_)) unwrap_failed_with(UNWRAP_ERR_MESSAGE, error(), loc);
    if constexpr (!std::is_void_v<T>) return detail::borrow(value_);
  }
  constexpr T unwrap(panic::Location loc = panic::Location::caller()) && {
    if (VORN_UNLIKELY(!ok_)) unwrap_failed_with(UNWRAP_ERR_MESSAGE, error(), loc);
    if constexpr (!std::is_void_v<T>) return detail::take(value_);
  }
  // The value; panics with "{msg}: {error:?}" if there is none.
  constexpr T expect(str msg, panic::Location loc = panic::Location::caller()) && {
    if (VORN_UNLIKELY(!ok_)) unwrap_failed_with(msg, error(), loc);
    if constexpr (!std::is_void_v<T>) return detail::take(value_);
  }
  constexpr decltype(auto) expect(str msg, panic::Location loc = panic::Location::caller()) & {
    if (VORN_UNLIKELY(!ok_)) unwrap_failed_with(msg, error(), loc);
    if constexpr (!std::is_void_v<T>) return detail::borrow(value_);
  }
  constexpr decltype(auto) expect(str msg, panic::Location loc = panic::Location::caller()) const& {
    if (VORN_UNLIKELY(!ok_)) unwrap_failed_with(msg, error(), loc);
    if constexpr (!std::is_void_v<T>) return detail::borrow(value_);
  }
  // The error; panics if there is none.
  constexpr decltype(auto) unwrap_err(panic::Location loc = panic::Location::caller()) & {
    if (VORN_UNLIKELY(ok_)) panicking::panic("called `Result::unwrap_err()` on an `Ok` value", loc);
    return error();
  }
  constexpr decltype(auto) unwrap_err(panic::Location loc = panic::Location::caller()) const& {
    if (VORN_UNLIKELY(ok_)) panicking::panic("called `Result::unwrap_err()` on an `Ok` value", loc);
    return error();
  }
  constexpr E unwrap_err(panic::Location loc = panic::Location::caller()) && {
    if (VORN_UNLIKELY(ok_)) panicking::panic("called `Result::unwrap_err()` on an `Ok` value", loc);
    return detail::take(error_);
  }

  // The value, as `unwrap` gives it: checked, panicking with the error's
  // Debug form. An operator takes no caller's location, so the panic names
  // this header; `unwrap()` names the caller. On a temporary the value is
  // moved out rather than borrowed.
  constexpr decltype(auto) operator*() &
    requires(!std::is_void_v<T>)
  {
    return unwrap();
  }
  constexpr decltype(auto) operator*() const&
    requires(!std::is_void_v<T>)
  {
    return unwrap();
  }
  constexpr T operator*() &&
    requires(!std::is_void_v<T>)
  {
    return std::move(*this).unwrap();
  }
  constexpr auto* operator->()
    requires(!std::is_void_v<T>)
  {
    return &unwrap();
  }
  constexpr auto* operator->() const
    requires(!std::is_void_v<T>)
  {
    return &unwrap();
  }

  // The value or the error, borrowed: a Result of references into this
  // one (of void and a reference when there is no value). Not on a
  // temporary, whose contents would die first.
  constexpr Result<RefTo<const std::remove_reference_t<T>>, const std::remove_reference_t<E>&> as_ref() const& {
    if (!ok_) return ErrValue<const std::remove_reference_t<E>&>{error()};
    if constexpr (std::is_void_v<T>)
      return Ok();
    else
      return OkValue<const std::remove_reference_t<T>&>{detail::borrow(value_)};
  }
  constexpr Result<RefTo<std::remove_reference_t<T>>, std::remove_reference_t<E>&> as_mut() & {
    if (!ok_) return ErrValue<std::remove_reference_t<E>&>{error()};
    if constexpr (std::is_void_v<T>)
      return Ok();
    else
      return OkValue<std::remove_reference_t<T>&>{detail::borrow(value_)};
  }
  void as_ref() const&& = delete;
  void as_mut() && = delete;

  constexpr T unwrap_or(Value fallback) &&
    requires(!std::is_void_v<T>)
  {
    if (ok_) return detail::take(value_);
    return detail::take(fallback);
  }

  // The value as an option; the error is dropped.
  constexpr Option<std::conditional_t<std::is_void_v<T>, Unit, T>> ok() && {
    if (ok_) return Option<std::conditional_t<std::is_void_v<T>, Unit, T>>(detail::take(value_));
    return None;
  }
  // The error as an option.
  constexpr Option<E> err() && {
    if (!ok_) return Option<E>(detail::take(error_));
    return None;
  }

  template <class F>
  constexpr auto map_err(F&& f) && -> Result<T, std::invoke_result_t<F, E>> {
    if (!ok_) return Err(std::forward<F>(f)(detail::take(error_)));
    if constexpr (std::is_void_v<T>)
      return Ok();
    else
      return OkValue<T>{detail::take(value_)};
  }
  template <class F>
  constexpr auto map(F&& f) && {
    using U = std::invoke_result_t<F, std::conditional_t<std::is_void_v<T>, Unit, T>>;
    using R = Result<U, E>;
    if (!ok_) return R(ErrValue<E>{detail::take(error_)});
    if constexpr (std::is_void_v<U>) {
      std::forward<F>(f)(detail::take(value_));
      return R(Ok());
    } else {
      return R(OkValue<U>{std::forward<F>(f)(detail::take(value_))});
    }
  }

  // Unchecked access for VORN_TRY, which has tested is_ok() first.
  constexpr decltype(auto) value_unchecked() && {
    if constexpr (detail::is_ref_slot<Value>)
      return *value_.ptr;
    else
      return std::move(value_);
  }
  constexpr decltype(auto) error_unchecked() && {
    if constexpr (detail::is_ref_slot<ErrorSlot>)
      return *error_.ptr;
    else
      return std::move(error_);
  }
  constexpr decltype(auto) value_unchecked() const& { return detail::borrow(value_); }
  constexpr decltype(auto) error_unchecked() const& { return detail::borrow(error_); }

  friend constexpr bool operator==(const Result& a, const Result& b) {
    if (a.ok_ != b.ok_) return false;
    return a.ok_ ? bool(detail::borrow(a.value_) == detail::borrow(b.value_))
                 : bool(detail::borrow(a.error_) == detail::borrow(b.error_));
  }

 private:
  constexpr decltype(auto) error() { return detail::borrow(error_); }
  constexpr decltype(auto) error() const { return detail::borrow(error_); }
};

}  // namespace vesh::result

namespace vesh {
using result::Err;
using result::Ok;
using result::Result;
}  // namespace vesh

// Yields the value of a Result expression, or returns its error from the
// enclosing function (whose Result error type must accept it). Each use
// names its result uniquely, so that a VORN_TRY inside another's argument
// shadows nothing (-Wshadow).
#define VORN_TRY(expr) VORN_TRY_AS_(expr, VORN_TRY_NAME_(__COUNTER__))
#define VORN_TRY_NAME_(n) VORN_TRY_PASTE_(vorn_try_result_, n)
#define VORN_TRY_PASTE_(a, b) a##b
#define VORN_TRY_AS_(expr, name)                                \
  __extension__({                                               \
    auto name = (expr);                                         \
    if (VORN_UNLIKELY(name.is_err()))                           \
      return ::vesh::Err(std::move(name).error_unchecked());    \
    std::move(name).value_unchecked();                          \
  })

#include "vesh/fmt/unwrap_failed.hpp"
