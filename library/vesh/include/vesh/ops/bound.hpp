// `Bound<T>`: one end of a range of keys, included, excluded or open.
//
//   using namespace vesh::ops;
//   map.range(Included(3), Excluded(7));     // 3 <= key < 7
//   map.range(Excluded(3), Unbounded);       // key > 3
//   map.range(Unbounded, Included(str("m")));
//
// `Included(x)` and `Excluded(x)` copy or move x into the bound (pass a
// borrowed form, such as `str` for text keys, to copy nothing); `Unbounded`
// converts to a bound of any type. Debug shows "Included(3)", "Excluded(3)",
// "Unbounded".
#pragma once

#include <type_traits>
#include <utility>

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"

namespace vesh::ops {

enum class BoundKind : u8 { Included, Excluded, Unbounded };

struct UnboundedType {
  explicit constexpr UnboundedType(int) {}
  fmt::Result debug(fmt::Formatter& f) const { return f.write_str("Unbounded"); }
};
inline constexpr UnboundedType Unbounded{0};

template <class T>
class Bound {
 public:
  using value_type = T;

  constexpr Bound(UnboundedType) : kind_(BoundKind::Unbounded) {}
  // A bound of another type whose value converts: `Bound<u64> b = Included(3);`.
  template <class U>
    requires(!std::is_same_v<U, T> && std::is_constructible_v<T, const U&>)
  constexpr explicit(!std::is_convertible_v<const U&, T>) Bound(const Bound<U>& other) : kind_(other.kind()) {
    if (!other.is_unbounded()) value_ = Option<T>(T(other.value()));
  }
  static constexpr Bound included(T value) { return Bound(BoundKind::Included, std::move(value)); }
  static constexpr Bound excluded(T value) { return Bound(BoundKind::Excluded, std::move(value)); }

  constexpr BoundKind kind() const { return kind_; }
  constexpr bool is_included() const { return kind_ == BoundKind::Included; }
  constexpr bool is_excluded() const { return kind_ == BoundKind::Excluded; }
  constexpr bool is_unbounded() const { return kind_ == BoundKind::Unbounded; }
  // The value of an included or excluded bound; panics on `Unbounded`.
  constexpr const T& value(panic::Location loc = panic::Location::caller()) const& { return value_.unwrap(loc); }
  const T& value(panic::Location loc = panic::Location::caller()) const&& = delete;
  constexpr Option<const T&> as_ref() const { return value_.as_ref(); }

  friend constexpr bool operator==(const Bound& a, const Bound& b) {
    return a.kind_ == b.kind_ && a.value_ == b.value_;
  }

  fmt::Result debug(fmt::Formatter& f) const
    requires fmt::Implements<fmt::Debug, T>
  {
    switch (kind_) {
      case BoundKind::Included:
        return f.debug_tuple("Included").field(*value_).finish();
      case BoundKind::Excluded:
        return f.debug_tuple("Excluded").field(*value_).finish();
      case BoundKind::Unbounded:
        break;
    }
    return f.write_str("Unbounded");
  }

 private:
  constexpr Bound(BoundKind kind, T value) : kind_(kind), value_(std::move(value)) {}

  BoundKind kind_;
  Option<T> value_;
};

template <class T>
constexpr Bound<std::decay_t<T>> Included(T&& value) {
  return Bound<std::decay_t<T>>::included(std::forward<T>(value));
}
template <class T>
constexpr Bound<std::decay_t<T>> Excluded(T&& value) {
  return Bound<std::decay_t<T>>::excluded(std::forward<T>(value));
}

}  // namespace vesh::ops
