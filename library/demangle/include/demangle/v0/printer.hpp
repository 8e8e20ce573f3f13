// `Printer`: walks a version-0 name and writes its readable form as it
// parses; without an output it only checks the structure (recognition).
//
//   demangle::v0::Printer p(demangle::v0::Parser(body), &formatter);
//   p.print_path(true);   // "foo[0]::bar::<u8>" for the body "INvC3foo3barhE"
//
// On the first malformed step the printer writes "?" and turns invalid;
// every later step writes "?" instead of its output, so the rough shape of
// the rest still shows. Two bounds keep a corrupt or hostile name from
// exhausting the stack or looping: `MAX_DEPTH` nested steps and
// `MAX_BACKREFS` back-references followed per name. Past either the printer
// writes "?" once and then nothing more. `MAX_BOUND_LIFETIMES` caps the
// lifetimes that enclosing binders may bind, each of which is printed.
#pragma once

#include "demangle/v0/parser.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace demangle::v0 {

class VORN_EXPORT Printer {
 public:
  static constexpr vesh::u32 MAX_DEPTH = 500;
  static constexpr vesh::u32 MAX_BACKREFS = 10000;
  static constexpr vesh::u32 MAX_BOUND_LIFETIMES = 1000;

  // With `out` null nothing is written and back-references are checked but
  // not followed.
  Printer(Parser parser, vesh::fmt::Formatter* out) : parser_(parser), out_(out) {}

  void print_path(bool in_value);
  void skip_path();

  const Parser& parser() const { return parser_; }
  // No step has failed to parse.
  bool is_valid() const { return state_ == State::Valid; }
  // A bound was reached; the walk stopped there.
  bool reached_bound() const { return reached_bound_; }
  // The formatter's error, if a write failed.
  vesh::fmt::Result result() const;

 private:
  enum class State : vesh::u8 { Valid, Invalid, Stopped };
  class Nested;

  bool printing() const { return out_ != nullptr && !quiet_; }
  // Whether parsing may go on; writes "?" for a step after a failure.
  bool ready();
  // The result of one parser operation; None, after turning invalid, when
  // it fails or the printer cannot go on.
  template <class T, class... Params, class... Args>
  vesh::Option<T> parse(vesh::Option<T> (Parser::*operation)(Params...), Args... args);
  bool alternate() const;
  void print(vesh::str text);
  void print_decimal(vesh::u64 value);
  void print_hex(vesh::u64 value);
  void print_ident(const Ident& ident);
  // Turns the printer invalid after writing "?"; always false.
  bool fail();
  // Writes "?" and stops the walk for good.
  void stop();

  void print_generic_arg();
  void print_type();
  void print_const();
  void print_lifetime(vesh::u64 index);
  void print_dyn_trait();
  bool print_path_maybe_open_generics();
  // Types up to "E", separated by `separator`; their number.
  vesh::usize print_types_until_end(vesh::str separator);
  void print_generic_args_until_end();
  template <class F>
  void in_binder(F&& body);
  // Runs `body` on the back-reference target and returns to the position
  // after it; when only checking, the reference is not followed.
  template <class F>
  void at_backref(F&& body);

  Parser parser_;
  vesh::fmt::Formatter* out_;
  State state_ = State::Valid;
  bool reached_bound_ = false;
  // Inside a part that is walked but not shown.
  bool quiet_ = false;
  bool write_failed_ = false;
  vesh::u32 depth_ = 0;
  vesh::u32 backrefs_ = 0;
  // Lifetimes bound by the enclosing binders.
  vesh::u32 bound_lifetime_depth_ = 0;
};

}  // namespace demangle::v0
