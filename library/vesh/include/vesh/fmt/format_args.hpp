// `format_args` and `write`: a compiled format string and its arguments as
// an `Arguments` request.
//
//   using namespace vesh::literals;
//   vesh::fmt::write(sink, "{:>5}|{:?}\n"_f, 42, vesh::str("a"));
//   vesh::fmt::write(f.buf(), "{}"_f, x);                // through a WriteRef
//   vesh::fmt::Result r = vesh::fmt::write(vesh::fmt::WriteRef(sink), vesh::fmt::format_args("{}"_f, 1));
//
// `format_args(fs, args...)` checks, during compilation, that the arguments
// match the string (their number, the trait each placeholder asks for, the
// type of count arguments) and returns an object that holds the
// `ArgumentV1` array on the caller's stack. It converts to
// `const Arguments&` and lives until the end of the full expression, so it
// is meant to be passed on directly, never stored.
#pragma once

#include <type_traits>
#include <utility>

#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/fmt/write.hpp"
#include "vesh/primitives.hpp"

namespace vesh::fmt {

namespace detail {

// The call's arguments, reachable by index. Each argument is a base class
// tagged with its index, so picking one is a single overload resolution
// rather than a recursion through the pack: long argument lists compile fast.
template <usize I, class T>
struct Indexed {
  const T& value;
};
template <class Seq, class... Ts>
struct Pack;
template <usize... I, class... Ts>
struct Pack<std::index_sequence<I...>, Ts...> : Indexed<I, Ts>... {
  constexpr explicit Pack(const Ts&... values) : Indexed<I, Ts>{values}... {}
};
template <usize I, class T>
constexpr const T& get(const Indexed<I, T>& slot) {
  return slot.value;
}

// A count argument: an unsigned integer no wider than usize.
template <class T>
concept CountType = std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool> &&
                    !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
                    !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char> && sizeof(T) <= sizeof(usize);

// The value entry of kind K for `value`; a type without the trait stops
// compilation with a message that names it.
template <EntryKind K, class T>
constexpr ArgumentV1 value_entry(const T& value) {
#define VORN_FMT_ENTRY(Trait)                                                                            \
  if constexpr (K == EntryKind::Trait) {                                                                 \
    static_assert(Implements<Trait, T>,                                                                  \
                  "format argument does not implement " #Trait " (the trait its placeholder asks for)"); \
    if constexpr (Implements<Trait, T>) return argument<Trait>(value);                                   \
  }
  VORN_FMT_ENTRY(Display)
  VORN_FMT_ENTRY(Debug)
  VORN_FMT_ENTRY(LowerHex)
  VORN_FMT_ENTRY(UpperHex)
  VORN_FMT_ENTRY(Octal)
  VORN_FMT_ENTRY(Binary)
  VORN_FMT_ENTRY(LowerExp)
  VORN_FMT_ENTRY(UpperExp)
  VORN_FMT_ENTRY(Pointer)
#undef VORN_FMT_ENTRY
  return ArgumentV1::new_(&value, nullptr);
}

template <class T>
constexpr usize count_value(const T& value) {
  static_assert(CountType<T>,
                "a width or precision argument must be an unsigned integer convertible to usize (e.g. usize)");
  if constexpr (CountType<T>) return static_cast<usize>(value);
  return 0;
}

// Whether every argument index below n is used by some entry.
template <class Fs>
consteval bool all_arguments_used(usize n) {
  for (usize a = 0; a < n; ++a) {
    bool used = false;
    for (const Entry& e : Fs::entries())
      if (e.arg == a) used = true;
    if (!used) return false;
  }
  return true;
}

template <class Fs>
consteval usize count_entry_index(usize slot) {
  usize seen = 0;
  for (usize k = 0; k < Fs::entry_count; ++k) {
    if (Fs::entries_data()[k].kind == EntryKind::Count) {
      if (seen == slot) return k;
      ++seen;
    }
  }
  return 0;
}

}  // namespace detail

// The request for one call; see the top of this header.
template <class Fs, class... Args>
class FormatArgs {
  static constexpr usize entry_count = Fs::entry_count;
  static constexpr usize count_count = Fs::count_entry_count;

 public:
  constexpr explicit FormatArgs(const Args&... args)
      : FormatArgs(std::make_index_sequence<count_count>(), std::make_index_sequence<entry_count>(), Pack(args...)) {}
  FormatArgs(const FormatArgs&) = delete;
  FormatArgs& operator=(const FormatArgs&) = delete;

  constexpr operator const Arguments&() const { return arguments_; }
  constexpr const Arguments& as_arguments() const { return arguments_; }

 private:
  using Pack = detail::Pack<std::index_sequence_for<Args...>, Args...>;

  template <usize... C, usize... E>
  constexpr FormatArgs(std::index_sequence<C...>, std::index_sequence<E...>, const Pack& args)
      : counts_{count<Fs::entries_data()[detail::count_entry_index<Fs>(C)].arg>(args)...},
        entries_{entry<E>(args)...},
        arguments_(make_arguments()) {}

  // An index beyond the arguments has already failed a static_assert in
  // format_args; these stay quiet about it, so that is the only error.
  template <usize I>
  static constexpr usize count(const Pack& args) {
    if constexpr (I < sizeof...(Args))
      return detail::count_value(detail::get<I>(args));
    else
      return 0;
  }

  template <usize K>
  constexpr ArgumentV1 entry(const Pack& args) const {
    constexpr detail::Entry e = Fs::entries_data()[K];
    if constexpr (e.arg >= sizeof...(Args))
      return ArgumentV1::new_(nullptr, nullptr);
    else if constexpr (e.kind == detail::EntryKind::Count)
      return ArgumentV1::from_usize(&counts_.data[Fs::count_slot(K)]);
    else
      return detail::value_entry<e.kind>(detail::get<e.arg>(args));
  }

  constexpr Arguments make_arguments() const {
    Slice<const ArgumentV1> entries(entries_.ptr(), entry_count);
    if constexpr (Fs::has_specs)
      return Arguments(Fs::pieces(), *Fs::specs(), entries);
    else
      return Arguments(Fs::pieces(), entries);
  }

  detail::Array<usize, count_count> counts_;
  detail::Array<ArgumentV1, entry_count> entries_;
  Arguments arguments_;
};

// A request nested in another formats as its text; the outer options are
// not passed on, as for `Arguments`.
template <class Fs, class... Args>
struct Display<FormatArgs<Fs, Args...>> {
  static Result fmt(const FormatArgs<Fs, Args...>& args, Formatter& f) { return write(f.buf(), args.as_arguments()); }
};
template <class Fs, class... Args>
struct Debug<FormatArgs<Fs, Args...>> : Display<FormatArgs<Fs, Args...>> {};

// The request for `fs` with `args`, checked during compilation.
template <FixedString S, class... Args>
[[nodiscard]] constexpr FormatArgs<FormatString<S>, Args...> format_args(const FormatString<S>&, const Args&... args) {
  using Fs = FormatString<S>;
  constexpr usize given = sizeof...(Args);
  static_assert(Fs::implicit_args <= given, "format string needs more arguments than were given");
  static_assert(Fs::explicit_end <= given, "format string names an argument index beyond the arguments given");
  static_assert(detail::all_arguments_used<Fs>(given), "format argument never used by the format string");
  return FormatArgs<Fs, Args...>(args...);
}

// Writes `fs` with `args` into `sink`: any sink type, a WriteRef or a
// Formatter (whose own sink is used directly, without its options).
template <class W, FixedString S, class... Args>
  requires Write<std::remove_cvref_t<W>>
Result write(W&& sink, const FormatString<S>& fs, const Args&... args) {
  using Sink = std::remove_cvref_t<W>;
  if constexpr (std::is_same_v<Sink, WriteRef>)
    return vesh::fmt::write(sink, format_args(fs, args...));
  else if constexpr (std::is_same_v<Sink, Formatter>)
    return vesh::fmt::write(sink.buf(), format_args(fs, args...));
  else
    return vesh::fmt::write(WriteRef(sink), format_args(fs, args...));
}

}  // namespace vesh::fmt
