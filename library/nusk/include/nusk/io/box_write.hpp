// `BoxWrite`: an owned writer of any type, reached through its table of
// operations. It is what a thread installs to capture its printed output.
//
//   struct Capture : nusk::io::Write<Capture> { ... };   // any writer
//   nusk::io::BoxWrite sink = nusk::io::BoxWrite::new_(Capture{...});
//   VORN_TRY(sink.write_fmt("{}\n"_f, 42));
//   Capture* c = sink.downcast<Capture>();   // the writer back, by its type
//
// The writer lives on the heap and is destroyed with the box. A BoxWrite may
// move to another thread, so the writer it holds must be safe to use from
// whichever thread holds the box.
#pragma once

#include <type_traits>
#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/write.hpp"
#include "pilv/boxed.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

class BoxWrite : public Write<BoxWrite> {
 public:
  template <Writable W>
  requires(!std::is_same_v<std::decay_t<W>, BoxWrite>) static BoxWrite new_(W&& writer) {
    using T = std::decay_t<W>;
    return BoxWrite(pilv::Box<T>::into_raw(pilv::Box<T>::make(std::forward<W>(writer))),
                    &detail::WriteTableFor<T>::table, &drop<T>);
  }
  template <Writable W>
  explicit BoxWrite(pilv::Box<W> boxed)
      : BoxWrite(pilv::Box<W>::into_raw(std::move(boxed)), &detail::WriteTableFor<W>::table, &drop<W>) {}

  BoxWrite(BoxWrite&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)), table_(other.table_), drop_(other.drop_) {}
  BoxWrite& operator=(BoxWrite&& other) {
    if (this != &other) {
      release();
      object_ = std::exchange(other.object_, nullptr);
      table_ = other.table_;
      drop_ = other.drop_;
    }
    return *this;
  }
  BoxWrite(const BoxWrite&) = delete;
  // Never throws: a panic escaping the writer's destructor (a buffered
  // writer flushing) ends the process.
  ~BoxWrite() { release(); }

  Result<usize> write(vesh::ByteSlice buf) { return as_ref().write(buf); }
  Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs) { return as_ref().write_vectored(bufs); }
  bool is_write_vectored() const { return table_->is_write_vectored(object_); }
  Result<void> flush() { return as_ref().flush(); }
  Result<void> write_all(vesh::ByteSlice buf) { return as_ref().write_all(buf); }
  Result<void> write_all_vectored(vesh::Slice<IoSlice> bufs) { return as_ref().write_all_vectored(bufs); }
  Result<void> write_fmt(const vesh::fmt::Arguments& args) { return as_ref().write_fmt(args); }
  using Write<BoxWrite>::write_fmt;

  WriteRef as_ref() { return WriteRef(object_, table_); }
  // The writer, when it is a T.
  template <class T>
  T* downcast() {
    return drop_ == &drop<T> ? static_cast<T*>(object_) : nullptr;
  }

 private:
  template <class T>
  static void drop(void* object) {
    (void)pilv::Box<T>::from_raw(static_cast<T*>(object));
  }

  BoxWrite(void* object, const WriteTable* table, void (*dropper)(void*))
      : object_(object), table_(table), drop_(dropper) {}
  void release() {
    if (object_ != nullptr) drop_(std::exchange(object_, nullptr));
  }

  void* object_;
  const WriteTable* table_;
  void (*drop_)(void*);
};

}  // namespace nusk::io
