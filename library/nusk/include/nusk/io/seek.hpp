// Streams with a position: the concept `Seekable`, the base `Seek<Self>`
// and `SeekRef`, a reference to any of them.
//
//   VORN_TRY(file.seek(nusk::io::SeekFrom::End(-16)));   // the new position from the start
//   u64 here = VORN_TRY(file.stream_position());
//
// A stream supplies `seek`; Seek<Self> adds `stream_position`.
#pragma once

#include <concepts>
#include <type_traits>

#include "nusk/io/error.hpp"
#include "nusk/io/seek_from.hpp"
#include "pilv/boxed.hpp"
#include "vesh/primitives.hpp"

namespace nusk::io {

template <class S>
concept Seekable = requires(S& s, SeekFrom pos) {
  { s.seek(pos) } -> std::same_as<Result<vesh::u64>>;
};

template <class Self>
class Seek {
 public:
  // The position from the start, asked of the stream itself.
  Result<vesh::u64> stream_position() { return static_cast<Self&>(*this).seek(SeekFrom::Current(0)); }
};

struct SeekTable {
  Result<vesh::u64> (*seek)(void* s, SeekFrom pos);
};

namespace detail {
template <class S>
struct SeekTableFor {
  static Result<vesh::u64> seek(void* s, SeekFrom pos) { return static_cast<S*>(s)->seek(pos); }
  static constexpr SeekTable table{&seek};
};
}  // namespace detail

// A mutable reference to some seekable stream; it copies as a reference.
class SeekRef : public Seek<SeekRef> {
 public:
  template <Seekable S>
    requires(!std::is_same_v<std::remove_cv_t<S>, SeekRef>)
  SeekRef(S& s) : object_(const_cast<std::remove_cv_t<S>*>(&s)), table_(&detail::SeekTableFor<S>::table) {}
  template <Seekable S>
  SeekRef(pilv::Box<S>& s) : SeekRef(*s) {}

  Result<vesh::u64> seek(SeekFrom pos) const { return table_->seek(object_, pos); }

 private:
  void* object_;
  const SeekTable* table_;
};

}  // namespace nusk::io
