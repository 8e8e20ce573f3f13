// The error interface `nusk::error::Error`, the erased views `ErrorRef` and
// `ErrorMut`, and `BoxError`, the owned box that carries any error object.
//
// An error type is a plain type with a Display form, a Debug form and a
// short `description`; `source`, `cause` and `backtrace` are optional
// members, and answer none when left out:
//
//   struct ParseError {
//     nusk::usize line;
//     nusk::str description() const { return "parse error"; }
//     nusk::fmt::Result display(nusk::fmt::Formatter& f) const {
//       return nusk::fmt::write(f, "bad input on line {}"_f, line);
//     }
//     nusk::fmt::Result debug(nusk::fmt::Formatter& f) const {
//       return f.debug_struct("ParseError").field("line", line).finish();
//     }
//   };
//   static_assert(nusk::error::Error<ParseError>);
//
//   nusk::error::BoxError e = ParseError{3};   // boxed, its type erased
//   e.description();                           // "parse error"
//   e.downcast_ref<ParseError>()->line;        // 3
//   nusk::error::BoxError m = "no such user";  // text becomes a StringError
//
// A wrapping error names what it wraps with
// `nusk::Option<nusk::error::ErrorRef> source() const { return ErrorRef(inner_); }`.
//
// Like text sinks (nusk::fmt::WriteRef), error types carry no virtual table:
// a view holds the object's address and its type's table of operations,
// made once per type by `ErrorVTable::of<T>()`. The slots of the table are
// the interface's operations in order (source, type_id, backtrace,
// description, cause, Display, Debug) after one slot that destroys and frees
// a boxed object.
//
// A boxed error may be moved to and used from other threads (io::Error
// travels between threads), so an error type must allow that: no
// unsynchronised shared state. The compiler cannot check this.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "nusk/error/string_error.hpp"
#include "pilv/boxed.hpp"
#include "pilv/string.hpp"
#include "vesh/any.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/option.hpp"
#include "vesh/result.hpp"
#include "vesh/str.hpp"

namespace nusk::backtrace {
class Backtrace;
}  // namespace nusk::backtrace

namespace nusk::error {

using vesh::None;
using vesh::Option;
using vesh::str;
using vesh::any::TypeId;

class ErrorRef;
class ErrorMut;
class BoxError;

namespace detail {
// The erased views and the box answer the interface themselves, but boxing
// or viewing one of them again would only add a level of indirection.
template <class T>
inline constexpr bool is_erased =
    std::is_same_v<T, ErrorRef> || std::is_same_v<T, ErrorMut> || std::is_same_v<T, BoxError>;
}  // namespace detail

// What makes a type an error type.
template <class T>
concept Error = std::is_object_v<T> && !std::is_array_v<T> && !std::is_const_v<T> &&
                std::is_destructible_v<T> && !detail::is_erased<T> && vesh::fmt::Implements<vesh::fmt::Display, T> &&
                vesh::fmt::Implements<vesh::fmt::Debug, T> && requires(const T& e) {
                  { e.description() } -> std::convertible_to<str>;
                };

struct ErrorVTable {
  // Destroys a boxed object and frees its storage.
  void (*drop_box)(void* data);
  Option<ErrorRef> (*source)(const void* data);
  TypeId type_id;
  Option<const backtrace::Backtrace&> (*backtrace)(const void* data);
  str (*description)(const void* data);
  Option<ErrorRef> (*cause)(const void* data);
  vesh::fmt::FormatFunction display;
  vesh::fmt::FormatFunction debug;

  template <Error T>
  static constexpr const ErrorVTable* of();
};

// A shared view of some error object.
class ErrorRef {
 public:
  template <Error T>
  constexpr ErrorRef(const T& error) : data_(&error), vtable_(ErrorVTable::of<T>()) {}
  constexpr ErrorRef(const void* data, const ErrorVTable* vtable) : data_(data), vtable_(vtable) {}

  // The lower-level error this one reports, if it names one.
  Option<ErrorRef> source() const { return vtable_->source(data_); }
  TypeId type_id() const { return vtable_->type_id; }
  Option<const backtrace::Backtrace&> backtrace() const { return vtable_->backtrace(data_); }
  str description() const { return vtable_->description(data_); }
  Option<ErrorRef> cause() const { return vtable_->cause(data_); }
  // The object's own forms, with the caller's formatter passed on unchanged.
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return vtable_->display(data_, f); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return vtable_->debug(data_, f); }

  template <Error T>
  bool is() const {
    return vtable_->type_id == TypeId::of<T>();
  }
  // The object as a T, or none when it is something else.
  template <Error T>
  Option<const T&> downcast_ref() const {
    if (is<T>()) return *static_cast<const T*>(data_);
    return None;
  }

  const void* data() const { return data_; }
  const ErrorVTable* vtable() const { return vtable_; }

 private:
  const void* data_;
  const ErrorVTable* vtable_;
};

// An exclusive view of some error object.
class ErrorMut {
 public:
  template <Error T>
  constexpr ErrorMut(T& error) : data_(&error), vtable_(ErrorVTable::of<T>()) {}
  constexpr ErrorMut(void* data, const ErrorVTable* vtable) : data_(data), vtable_(vtable) {}

  operator ErrorRef() const { return ErrorRef(data_, vtable_); }
  ErrorRef as_ref() const { return *this; }

  Option<ErrorRef> source() const { return as_ref().source(); }
  TypeId type_id() const { return vtable_->type_id; }
  str description() const { return as_ref().description(); }
  Option<ErrorRef> cause() const { return as_ref().cause(); }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return vtable_->display(data_, f); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return vtable_->debug(data_, f); }

  template <Error T>
  bool is() const {
    return vtable_->type_id == TypeId::of<T>();
  }
  template <Error T>
  Option<T&> downcast_mut() const {
    if (is<T>()) return *static_cast<T*>(data_);
    return None;
  }

 private:
  void* data_;
  const ErrorVTable* vtable_;
};

namespace detail {

template <class T>
struct ErrorVTableFor {
  static void drop_box(void* data) { (void)pilv::Box<T>::from_raw(static_cast<T*>(data)); }
  static Option<ErrorRef> source(const void* data) {
    if constexpr (requires(const T& e) { Option<ErrorRef>(e.source()); })
      return static_cast<const T*>(data)->source();
    else
      return None;
  }
  static Option<const backtrace::Backtrace&> backtrace(const void* data) {
    if constexpr (requires(const T& e) { Option<const backtrace::Backtrace&>(e.backtrace()); })
      return static_cast<const T*>(data)->backtrace();
    else
      return None;
  }
  static str description(const void* data) { return static_cast<const T*>(data)->description(); }
  static Option<ErrorRef> cause(const void* data) {
    if constexpr (requires(const T& e) { Option<ErrorRef>(e.cause()); })
      return static_cast<const T*>(data)->cause();
    else
      return None;
  }
  static constexpr ErrorVTable table{&drop_box,
                                     &source,
                                     TypeId::of<T>(),
                                     &backtrace,
                                     &description,
                                     &cause,
                                     &vesh::fmt::erased<vesh::fmt::Display, T>,
                                     &vesh::fmt::erased<vesh::fmt::Debug, T>};
};

}  // namespace detail

template <Error T>
constexpr const ErrorVTable* ErrorVTable::of() {
  return &detail::ErrorVTableFor<T>::table;
}

// An owned error object of erased type on the heap: two words, the object's
// address and its table. Text converts into a boxed StringError.
//
// A box is move-only; a moved-from box holds nothing and may only be
// destroyed or assigned to.
class BoxError {
 public:
  template <Error T>
  BoxError(T error) : data_(pilv::Box<T>::into_raw(pilv::Box<T>(std::move(error)))), vtable_(ErrorVTable::of<T>()) {}
  // The object in `box`, without moving it.
  template <Error T>
  BoxError(pilv::Box<T> box) : data_(pilv::Box<T>::into_raw(std::move(box))), vtable_(ErrorVTable::of<T>()) {}
  // A StringError holding a copy of `message` of exactly its length.
  BoxError(str message) : BoxError(StringError(message)) {}
  BoxError(const char* message) : BoxError(str(message)) {}
  BoxError(pilv::String message) : BoxError(StringError(std::move(message))) {}

  BoxError(BoxError&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), vtable_(std::exchange(other.vtable_, nullptr)) {}
  BoxError& operator=(BoxError&& other) {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      vtable_ = std::exchange(other.vtable_, nullptr);
    }
    return *this;
  }
  BoxError(const BoxError&) = delete;
  BoxError& operator=(const BoxError&) = delete;
  // Never throws: a panic escaping the object's destructor ends the process.
  ~BoxError() { release(); }

  ErrorRef as_ref() const { return ErrorRef(data_, vtable_); }
  ErrorMut as_mut() { return ErrorMut(data_, vtable_); }
  operator ErrorRef() const { return as_ref(); }

  Option<ErrorRef> source() const { return as_ref().source(); }
  TypeId type_id() const { return vtable_->type_id; }
  Option<const backtrace::Backtrace&> backtrace() const { return as_ref().backtrace(); }
  str description() const { return as_ref().description(); }
  Option<ErrorRef> cause() const { return as_ref().cause(); }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return vtable_->display(data_, f); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return vtable_->debug(data_, f); }

  template <Error T>
  bool is() const {
    return vtable_->type_id == TypeId::of<T>();
  }
  template <Error T>
  Option<const T&> downcast_ref() const {
    return as_ref().downcast_ref<T>();
  }
  template <Error T>
  Option<T&> downcast_mut() {
    return as_mut().downcast_mut<T>();
  }
  // The object as a typed box, or this box back when it holds something
  // else.
  template <Error T>
  vesh::Result<pilv::Box<T>, BoxError> downcast() && {
    if (!is<T>()) return vesh::Err(std::move(*this));
    vtable_ = nullptr;
    return vesh::Ok(pilv::Box<T>::from_raw(static_cast<T*>(std::exchange(data_, nullptr))));
  }

 private:
  void release() {
    if (vtable_ != nullptr) std::exchange(vtable_, nullptr)->drop_box(std::exchange(data_, nullptr));
  }

  void* data_;
  const ErrorVTable* vtable_;
};

}  // namespace nusk::error
