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
#include "vesh/fmt/float_.hpp"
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

// The names of these, never defined, are the diagnostics of a call whose
// argument does not fit its placeholder: using one fails compilation with a
// first line that names the argument's index, its type and what it lacks,
// e.g. "incomplete type 'vesh::fmt::detail::argument<1, std::vector<int>
// >::does_not_implement<vesh::fmt::Display>'". Indices count from 0, as the
// explicit indices of a format string do.
template <usize Index, class Type>
struct argument {
  template <template <class> class Trait>
  struct does_not_implement;
  struct is_not_an_unsigned_count_no_wider_than_usize;
};

// Stops compilation with the diagnostic above unless T implements Trait.
template <template <class> class Trait, usize Index, class T>
constexpr void require_trait() {
  if constexpr (!Implements<Trait, T>)
    static_cast<void>(sizeof(typename argument<Index, T>::template does_not_implement<Trait>));
}

// Every trait a placeholder can ask for; VORN_FMT_EACH_TRAIT(X) expands X
// once per trait.
#define VORN_FMT_EACH_TRAIT(X) \
  X(Display)                   \
  X(Debug)                     \
  X(LowerHex)                  \
  X(UpperHex)                  \
  X(Octal)                     \
  X(Binary)                    \
  X(LowerExp)                  \
  X(UpperExp)                  \
  X(Pointer)

// The value entry of kind K for `value`, argument `Index` of the call.
template <EntryKind K, usize Index, class T>
constexpr ArgumentV1 value_entry(const T& value) {
#define VORN_FMT_ENTRY(Trait)                                               \
  if constexpr (K == EntryKind::Trait) {                                    \
    require_trait<Trait, Index, T>();                                       \
    if constexpr (Implements<Trait, T>) return fmt::argument<Trait>(value); \
  }
  VORN_FMT_EACH_TRAIT(VORN_FMT_ENTRY)
#undef VORN_FMT_ENTRY
  return ArgumentV1::new_(&value, nullptr);
}

// Formats `value`, argument `Index` of the call, with the trait of kind K:
// what the driver does through the erased function of `value_entry`,
// called directly.
template <EntryKind K, usize Index, class T>
VORN_INLINE Result format_value(const T& value, Formatter& f) {
#define VORN_FMT_CALL(Trait)                                            \
  if constexpr (K == EntryKind::Trait) {                                \
    require_trait<Trait, Index, T>();                                   \
    if constexpr (Implements<Trait, T>) return Trait<T>::fmt(value, f); \
  }
  VORN_FMT_EACH_TRAIT(VORN_FMT_CALL)
#undef VORN_FMT_CALL
  return Ok();
}

#undef VORN_FMT_EACH_TRAIT

// The count carried by `value`, argument `Index` of the call.
template <usize Index, class T>
constexpr usize count_value(const T& value) {
  if constexpr (CountType<T>)
    return static_cast<usize>(value);
  else
    return sizeof(typename argument<Index, T>::is_not_an_unsigned_count_no_wider_than_usize) * 0;
}

// Whether every argument index below n is used by some entry.
// Read through the plain array: a string without entries has no address
// for a Slice to view during compilation.
template <class Fs>
constexpr bool all_arguments_used(usize n) {
  for (usize a = 0; a < n; ++a) {
    bool used = false;
    for (usize k = 0; k < Fs::entry_count; ++k)
      if (Fs::entries_data()[k].arg == a) used = true;
    if (!used) return false;
  }
  return true;
}

// The checks of a call against its format string.
// Each check runs only when those before it passed, so a call gets one
// message. A malformed string has been reported where it was written; its
// empty record says nothing about the arguments.
template <class Fs, usize Given>
constexpr void check_arguments() {
  constexpr bool enough = Fs::malformed || Fs::implicit_args <= Given;
  constexpr bool in_range = !enough || Fs::malformed || Fs::explicit_end <= Given;
  static_assert(enough, "format string needs more arguments than were given");
  static_assert(in_range, "format string names an argument index beyond the arguments given");
  static_assert(!enough || !in_range || Fs::malformed || all_arguments_used<Fs>(Given),
                "format argument never used by the format string");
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
  // The entry placeholder i formats.
  static constexpr usize position(usize i) {
    if constexpr (Fs::has_specs)
      return Fs::specs_data()[i].position;
    else
      return i;
  }

  template <usize I>
  static constexpr usize count(const Pack& args) {
    if constexpr (I < sizeof...(Args))
      return detail::count_value<I>(detail::get<I>(args));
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
      return detail::value_entry<e.kind, e.arg>(detail::get<e.arg>(args));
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
  detail::check_arguments<FormatString<S>, sizeof...(Args)>();
  return FormatArgs<FormatString<S>, Args...>(args...);
}

namespace detail {

// A format string written into a sink of known type, compiled into the
// caller: the driver's loop unrolled over the static records. Pieces go to
// the sink's own write_str and each argument's trait is called directly
// with a formatter whose options are set as the driver sets them, so the
// text and the calls the sink sees are the driver's; but the formatter's
// sink table is a constant here, and the compiler can inline the sink into
// the formatting functions.
template <class Fs, class... Args>
class Compiled {
  using Pack = detail::Pack<std::index_sequence_for<Args...>, Args...>;
  static constexpr usize count_count = Fs::count_entry_count;
  // Placeholders with a piece before them; a compiled string never has
  // fewer pieces than placeholders, but the driver's rule is kept.
  static constexpr usize n = Fs::piece_count < Fs::placeholder_count ? Fs::piece_count : Fs::placeholder_count;

  // The count slot of each entry, a table so that a constant entry index
  // folds into a constant slot.
  static constexpr Array<usize, Fs::entry_count> count_slots = [] {
    Array<usize, Fs::entry_count> slots{};
    if constexpr (Fs::entry_count > 0)
      for (usize k = 0; k < Fs::entry_count; ++k) slots.data[k] = Fs::count_slot(k);
    return slots;
  }();

  // The entry placeholder i formats.
  static constexpr usize position(usize i) {
    if constexpr (Fs::has_specs)
      return Fs::specs_data()[i].position;
    else
      return i;
  }

  template <usize I>
  static constexpr usize count(const Pack& args) {
    if constexpr (I < sizeof...(Args))
      return count_value<I>(get<I>(args));
    else
      return 0;
  }

  template <usize I, class Sink>
  VORN_INLINE static bool placeholder(Sink& sink, Formatter& f, const Pack& args,
                                      const Array<usize, count_count>& counts) {
    // Every piece is written, empty ones too: a sink sees the driver's calls.
    if (sink.write_str(Fs::pieces_data()[I]).is_err()) return false;
    // The same formatter, its sink stored again: the value is the same, but
    // stored here the optimiser knows it even after calls that saw the
    // formatter, and keeps the sink's calls direct.
    if constexpr (I > 0) f = f.wrap_buf(WriteRef(sink));
    if constexpr (Fs::has_specs) {
      constexpr ArgSpec spec = Fs::specs_data()[I];
      f.set_options(spec, [&](usize k) -> Option<usize> {
        if constexpr (count_count > 0) return counts.data[count_slots.data[k]];
        return None;
      });
    }
    constexpr Entry e = Fs::entries_data()[position(I)];
    // An argument index beyond the call has failed a static_assert already.
    if constexpr (e.arg >= sizeof...(Args))
      return true;
    else
      return format_value<e.kind, e.arg>(get<e.arg>(args), f).is_ok();
  }

  template <class Sink, usize... P, usize... C>
  VORN_INLINE static Result run(Sink& sink, std::index_sequence<P...>, std::index_sequence<C...>, const Pack& args) {
    [[maybe_unused]] const Array<usize, count_count> counts{
        count<Fs::entries_data()[count_entry_index<Fs>(C)].arg>(args)...};
    Formatter f{WriteRef(sink)};
    if (!(placeholder<P>(sink, f, args, counts) && ...)) return Err(Error{});
    if constexpr (n < Fs::piece_count)
      if (sink.write_str(Fs::pieces_data()[n]).is_err()) return Err(Error{});
    return Ok();
  }

 public:
  template <class Sink>
  VORN_INLINE static Result write(Sink& sink, const Args&... args) {
    return run(sink, std::make_index_sequence<n>(), std::make_index_sequence<count_count>(), Pack(args...));
  }
};

}  // namespace detail

// Writes `fs` with `args` into `sink`: any sink type, a WriteRef or a
// Formatter (whose own sink is used directly, without its options). Into a
// sink of known type the string is compiled into the caller; through a
// WriteRef or a Formatter the driver runs.
template <class W, FixedString S, class... Args>
  requires Write<std::remove_cvref_t<W>>
VORN_INLINE Result write(W&& sink, const FormatString<S>& fs, const Args&... args) {
  using Sink = std::remove_cvref_t<W>;
  if constexpr (std::is_same_v<Sink, WriteRef>) {
    return vesh::fmt::write(sink, format_args(fs, args...));
  } else if constexpr (std::is_same_v<Sink, Formatter>) {
    return vesh::fmt::write(sink.buf(), format_args(fs, args...));
  } else {
    detail::check_arguments<FormatString<S>, sizeof...(Args)>();
    return detail::Compiled<FormatString<S>, Args...>::write(sink, args...);
  }
}

}  // namespace vesh::fmt
