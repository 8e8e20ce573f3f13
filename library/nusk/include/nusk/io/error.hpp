// `io::Error`, the failure of every operating-system operation, and
// `io::Result<T>`.
//
// An error is one of three forms:
//
//   io::Error::from_raw_os_error(ENOENT)   // Os: an error number, no allocation
//   io::Error(io::ErrorKind::WriteZero)    // Simple: a bare category, no allocation
//   io::Error(io::ErrorKind::InvalidData, "bad header")   // Custom: a category and a
//                                                          // boxed error object
//
//   io::Result<usize> read_header(...) {
//     nusk::isize n = VORN_TRY(cvt(::read(fd, buf, len)));   // errno as an Os error
//     if (n < 4) return nusk::Err(io::Error(io::ErrorKind::UnexpectedEof, "short header"));
//     return nusk::Ok(n);
//   }
//
//   e.kind();            // the category, decoded from the number for Os
//   e.raw_os_error();    // Some(2) for Os, None otherwise
//   format("{}"_f, e);   // "No such file or directory (os error 2)", "write zero", "bad header"
//   format("{:?}"_f, e); // Os { code: 2, kind: NotFound, message: "No such file or directory" },
//                        // Kind(WriteZero), Custom { kind: InvalidData, error: "bad header" }
//
// The Os and Simple forms display as fixed text and ignore the caller's
// width and alignment; the Custom form hands the caller's formatter to its
// object, so a message is padded like any text.
//
// The error is two machine words: the form, then the number, the category or
// the address of the boxed `Custom` record. It is move-only, because the
// Custom form owns a heap object; a moved-from error is Kind(Other). An
// error may be moved to and used from any thread.
#pragma once

#include <type_traits>
#include <utility>

#include "nusk/error.hpp"
#include "nusk/io/error_kind.hpp"
#include "nusk/sys/unix/decode_error_kind.hpp"
#include "nusk/sys/unix/os.hpp"
#include "pilv/boxed.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/str.hpp"

namespace nusk::io {

using vesh::i32;
using vesh::None;
using vesh::Option;

// The boxed record of the Custom form.
struct Custom {
  Custom(ErrorKind error_kind, nusk::error::BoxError inner) : kind(error_kind), error(std::move(inner)) {}

  ErrorKind kind;
  nusk::error::BoxError error;

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("Custom").field("kind", kind).field("error", error).finish();
  }
};

class VORN_EXPORT Error {
 public:
  // The Simple form: a bare category.
  Error(ErrorKind kind) noexcept : tag_(Tag::Simple), kind_(kind) {}
  // The Custom form: `kind` with an error object, or with a message (a
  // `str`, a C string or a `pilv::String`) that becomes a StringError.
  // Always allocates.
  template <class E>
    requires std::is_constructible_v<nusk::error::BoxError, E&&>
  Error(ErrorKind kind, E&& err) : Error(_new(kind, nusk::error::BoxError(std::forward<E>(err)))) {}
  // The Custom form from an object already boxed: what the constructor
  // above funnels into.
  static Error _new(ErrorKind kind, nusk::error::BoxError err) {
    return Error(pilv::Box<Custom>::into_raw(pilv::Box<Custom>::make(kind, std::move(err))));
  }
  // The Os form with the calling thread's errno at this moment.
  static Error last_os_error() { return from_raw_os_error(sys::unix::os::errno_()); }
  // The Os form with `code` as it is; nothing is checked.
  static Error from_raw_os_error(i32 code) noexcept {
    Error e(ErrorKind::Other);
    e.tag_ = Tag::Os;
    e.code_ = code;
    return e;
  }

  Error(Error&& other) noexcept { take(other); }
  Error& operator=(Error&& other) {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  // Never throws: a panic escaping the boxed object's destructor ends the
  // process.
  ~Error() { release(); }

  // The error number of the Os form.
  Option<i32> raw_os_error() const {
    if (tag_ == Tag::Os) return code_;
    return None;
  }
  ErrorKind kind() const {
    switch (tag_) {
      case Tag::Os:
        return sys::unix::decode_error_kind(code_);
      case Tag::Simple:
        return kind_;
      case Tag::Custom:
        break;
    }
    return custom_->kind;
  }

  // The object of the Custom form.
  Option<nusk::error::ErrorRef> get_ref() const {
    if (tag_ == Tag::Custom) return custom_->error.as_ref();
    return None;
  }
  Option<nusk::error::ErrorMut> get_mut() {
    if (tag_ == Tag::Custom) return custom_->error.as_mut();
    return None;
  }
  // Takes the object of the Custom form out; the record around it is freed.
  Option<nusk::error::BoxError> into_inner() && {
    if (tag_ != Tag::Custom) return None;
    pilv::Box<Custom> record = pilv::Box<Custom>::from_raw(custom_);
    forget();
    return std::move(record->error);
  }

  // The error interface: an io::Error can itself be boxed into another.
  // The description of a custom error lives in its box, so a temporary
  // error gives none.
  vesh::str description() const& {
    if (tag_ == Tag::Custom) return custom_->error.description();
    return as_str(kind());
  }
  vesh::str description() const&& = delete;
  Option<nusk::error::ErrorRef> source() const {
    if (tag_ == Tag::Custom) return custom_->error.source();
    return None;
  }
  Option<nusk::error::ErrorRef> cause() const {
    if (tag_ == Tag::Custom) return custom_->error.cause();
    return None;
  }

  vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  enum class Tag : vesh::u8 { Os, Simple, Custom };

  explicit Error(Custom* custom) noexcept : tag_(Tag::Custom), custom_(custom) {}

  // Leaves Kind(Other) behind without freeing anything.
  void forget() noexcept {
    tag_ = Tag::Simple;
    kind_ = ErrorKind::Other;
  }
  void take(Error& other) noexcept {
    tag_ = other.tag_;
    switch (tag_) {
      case Tag::Os:
        code_ = other.code_;
        break;
      case Tag::Simple:
        kind_ = other.kind_;
        break;
      case Tag::Custom:
        custom_ = other.custom_;
        break;
    }
    other.forget();
  }
  void release() {
    if (tag_ == Tag::Custom) {
      Custom* custom = custom_;
      forget();
      (void)pilv::Box<Custom>::from_raw(custom);
    }
  }

  Tag tag_;
  union {
    i32 code_;
    ErrorKind kind_;
    Custom* custom_;
  };
};

static_assert(sizeof(Error) == 2 * sizeof(void*), "an I/O error is two machine words");
static_assert(nusk::error::Error<Error>);

// The outcome of an I/O operation.
template <class T>
using Result = vesh::Result<T, Error>;

}  // namespace nusk::io
