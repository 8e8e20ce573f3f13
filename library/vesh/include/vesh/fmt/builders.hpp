// Structured Debug output: the builders a `debug` function uses for records,
// tuples, lists, sets and maps, and `PadAdapter`, the sink that indents their
// pretty form.
//
//   struct Point {
//     int x, y;
//     vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
//       return f.debug_struct("Point").field("x", x).field("y", y).finish();
//     }
//   };
//
// writes "Point { x: 1, y: 2 }", or with the alternate flag ("{:#?}")
//
//   Point {
//       x: 1,
//       y: 2,
//   }
//
// Each builder writes as it goes and keeps the first error; `finish` returns
// it. Builders move but do not copy: a copy would carry state (fields
// written, a pending key) that the output has already left behind. Any value with Debug may be passed; a value already paired with its
// Debug function (an `ArgumentV1` made by `fmt::argument<Debug>`) is taken as
// it is. Nothing is allocated: a pretty item is written through a PadAdapter
// and a formatter that live on the stack for that one item.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/fmt/write.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace vesh::fmt::builders {

// Whether the next text written through a PadAdapter starts a line. A map
// shares one state between a key and its value, so the value continues the
// key's line.
struct PadAdapterState {
  bool on_newline = true;
};

// A sink that writes four spaces before every line that starts inside it,
// then passes the text on to the underlying sink.
//
//   PadAdapterState state;
//   PadAdapter pad(outer, state);
//   pad.write_str("a\nb");   // outer receives "    a\n    b"
class VORN_EXPORT PadAdapter {
 public:
  PadAdapter(WriteRef buf, PadAdapterState& state) : buf_(buf), state_(&state) {}

  Result write_str(str s);

 private:
  WriteRef buf_;
  PadAdapterState* state_;
};

// What `entries` walks: anything a range-for loop walks (arrays, and types
// with begin and end as members or found by argument-dependent lookup).
template <class R>
concept Iterable = std::is_array_v<std::remove_reference_t<R>> || requires(R& r) {
  r.begin();
  r.end();
} || requires(R& r) {
  begin(r);
  end(r);
};

// A map entry is a pair with members `first` and `second` (std::pair, or any
// struct spelled that way) or a tuple-like value of two elements
// (std::tuple, std::array), unpacked as a structured binding.
template <class E>
concept PairLike = requires(const E& e) {
  e.first;
  e.second;
};
template <class E>
concept MapEntry = PairLike<E> || requires {
  { std::tuple_size<E>::value } -> std::convertible_to<usize>;
  requires std::tuple_size<E>::value == 2;
};

// A named record with named fields: "Name { a: 1, b: 2 }".
class VORN_EXPORT DebugStruct {
 public:
  DebugStruct(DebugStruct&&) = default;
  DebugStruct& operator=(DebugStruct&&) = default;
  DebugStruct(const DebugStruct&) = delete;
  DebugStruct& operator=(const DebugStruct&) = delete;

  template <class T>
    requires Implements<Debug, T>
  DebugStruct& field(str name, const T& value) {
    return field(name, argument<Debug>(value));
  }
  DebugStruct& field(str name, ArgumentV1 value);

  // Closes the record: " }", or "}" on its own line when pretty. A record
  // without fields prints as its bare name.
  Result finish();
  // Closes the record with ".." to show that fields were left out:
  // "Name { a: 1, .. }", "Name { .. }".
  Result finish_non_exhaustive();

 private:
  friend DebugStruct debug_struct_new(Formatter& fmt, str name);
  DebugStruct(Formatter& fmt, Result result) : fmt_(&fmt), result_(result), has_fields_(false) {}

  Formatter* fmt_;
  Result result_;
  bool has_fields_;
};

// A name with positional fields: "Name(1, 2)". With an empty name it is a
// plain tuple, and one field reads "(1,)".
class VORN_EXPORT DebugTuple {
 public:
  DebugTuple(DebugTuple&&) = default;
  DebugTuple& operator=(DebugTuple&&) = default;
  DebugTuple(const DebugTuple&) = delete;
  DebugTuple& operator=(const DebugTuple&) = delete;

  template <class T>
    requires Implements<Debug, T>
  DebugTuple& field(const T& value) {
    return field(argument<Debug>(value));
  }
  DebugTuple& field(ArgumentV1 value);

  // Closes the tuple with ")"; a tuple without fields prints as its bare
  // name.
  Result finish();

 private:
  friend DebugTuple debug_tuple_new(Formatter& fmt, str name);
  DebugTuple(Formatter& fmt, Result result, bool empty_name)
      : fmt_(&fmt), result_(result), fields_(0), empty_name_(empty_name) {}

  Formatter* fmt_;
  Result result_;
  usize fields_;
  bool empty_name_;
};

// The entries of a list or a set: what lies between the brackets.
class VORN_EXPORT DebugInner {
 public:
  DebugInner(DebugInner&&) = default;
  DebugInner& operator=(DebugInner&&) = default;
  DebugInner(const DebugInner&) = delete;
  DebugInner& operator=(const DebugInner&) = delete;

  void entry(ArgumentV1 value);
  bool is_pretty() const { return fmt_->alternate(); }

 private:
  friend class DebugList;
  friend class DebugSet;
  DebugInner(Formatter& fmt, Result result) : fmt_(&fmt), result_(result), has_fields_(false) {}

  Formatter* fmt_;
  Result result_;
  bool has_fields_;
};

// A sequence in brackets: "[1, 2]".
class VORN_EXPORT DebugList {
 public:
  DebugList(DebugList&&) = default;
  DebugList& operator=(DebugList&&) = default;
  DebugList(const DebugList&) = delete;
  DebugList& operator=(const DebugList&) = delete;

  template <class T>
    requires Implements<Debug, T>
  DebugList& entry(const T& value) {
    inner_.entry(argument<Debug>(value));
    return *this;
  }
  DebugList& entry(ArgumentV1 value) {
    inner_.entry(value);
    return *this;
  }
  // One entry per element of `range`, in order.
  template <Iterable R>
  DebugList& entries(R&& range) {
    for (auto&& item : range) entry(item);
    return *this;
  }
  // Closes the list with "]", also when it is empty.
  Result finish();

 private:
  friend DebugList debug_list_new(Formatter& fmt);
  DebugList(Formatter& fmt, Result result) : inner_(fmt, result) {}

  DebugInner inner_;
};

// A collection in braces: "{1, 2}".
class VORN_EXPORT DebugSet {
 public:
  DebugSet(DebugSet&&) = default;
  DebugSet& operator=(DebugSet&&) = default;
  DebugSet(const DebugSet&) = delete;
  DebugSet& operator=(const DebugSet&) = delete;

  template <class T>
    requires Implements<Debug, T>
  DebugSet& entry(const T& value) {
    inner_.entry(argument<Debug>(value));
    return *this;
  }
  DebugSet& entry(ArgumentV1 value) {
    inner_.entry(value);
    return *this;
  }
  // One entry per element of `range`, in order.
  template <Iterable R>
  DebugSet& entries(R&& range) {
    for (auto&& item : range) entry(item);
    return *this;
  }
  // Closes the set with "}", also when it is empty.
  Result finish();

 private:
  friend DebugSet debug_set_new(Formatter& fmt);
  DebugSet(Formatter& fmt, Result result) : inner_(fmt, result) {}

  DebugInner inner_;
};

// Key-value pairs in braces: "{1: 2, 3: 4}".
//
// `key` and `value` must alternate, starting with a key, and `finish` must
// follow a value: a second key in a row, a value without a key and finishing
// after a key panic, naming the caller's line. Once a write has failed the builder only carries the
// error, and these checks are skipped.
class VORN_EXPORT DebugMap {
 public:
  DebugMap(DebugMap&&) = default;
  DebugMap& operator=(DebugMap&&) = default;
  DebugMap(const DebugMap&) = delete;
  DebugMap& operator=(const DebugMap&) = delete;

  template <class K>
    requires Implements<Debug, K>
  DebugMap& key(const K& key, panic::Location loc = panic::Location::caller()) {
    return this->key(argument<Debug>(key), loc);
  }
  DebugMap& key(ArgumentV1 key, panic::Location loc = panic::Location::caller());
  template <class V>
    requires Implements<Debug, V>
  DebugMap& value(const V& value, panic::Location loc = panic::Location::caller()) {
    return this->value(argument<Debug>(value), loc);
  }
  DebugMap& value(ArgumentV1 value, panic::Location loc = panic::Location::caller());

  // A key and then its value.
  template <class K, class V>
  DebugMap& entry(const K& key, const V& value, panic::Location loc = panic::Location::caller()) {
    this->key(key, loc);
    return this->value(value, loc);
  }
  // One entry per pair of `range` (see MapEntry), in order.
  template <Iterable R>
  DebugMap& entries(R&& range, panic::Location loc = panic::Location::caller()) {
    for (auto&& item : range) {
      using Item = std::remove_cvref_t<decltype(item)>;
      static_assert(MapEntry<Item>, "map entries are pairs (.first/.second) or tuple-like values of two elements");
      if constexpr (PairLike<Item>) {
        entry(item.first, item.second, loc);
      } else {
        const auto& [k, v] = item;
        entry(k, v, loc);
      }
    }
    return *this;
  }

  // Closes the map with "}", also when it is empty.
  Result finish(panic::Location loc = panic::Location::caller());

 private:
  friend DebugMap debug_map_new(Formatter& fmt);
  DebugMap(Formatter& fmt, Result result)
      : fmt_(&fmt), result_(result), has_fields_(false), has_key_(false), state_() {}

  Formatter* fmt_;
  Result result_;
  bool has_fields_;
  bool has_key_;
  PadAdapterState state_;
};

// The openers behind Formatter::debug_struct and its siblings: each writes
// its opening text at once ("Name", "Name", "[", "{", "{") and keeps the
// outcome of that write.
VORN_EXPORT DebugStruct debug_struct_new(Formatter& fmt, str name);
VORN_EXPORT DebugTuple debug_tuple_new(Formatter& fmt, str name);
VORN_EXPORT DebugList debug_list_new(Formatter& fmt);
VORN_EXPORT DebugSet debug_set_new(Formatter& fmt);
VORN_EXPORT DebugMap debug_map_new(Formatter& fmt);

}  // namespace vesh::fmt::builders

namespace vesh::fmt {

inline builders::DebugStruct Formatter::debug_struct(str name) { return builders::debug_struct_new(*this, name); }
inline builders::DebugTuple Formatter::debug_tuple(str name) { return builders::debug_tuple_new(*this, name); }
inline builders::DebugList Formatter::debug_list() { return builders::debug_list_new(*this); }
inline builders::DebugSet Formatter::debug_set() { return builders::debug_set_new(*this); }
inline builders::DebugMap Formatter::debug_map() { return builders::debug_map_new(*this); }

}  // namespace vesh::fmt

#include "vesh/fmt/compound_impls.hpp"

// The standard library's containers format through the builders, so they
// come with them.
#include "vesh/fmt/std_impls.hpp"
