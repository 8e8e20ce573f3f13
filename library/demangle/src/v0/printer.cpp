/*
 * Reads a version-0 name and writes its readable form in one pass, with no tree in between: each
 * print method takes a tag from parser_, prints what belongs to it and calls the others for its
 * parts. The methods share the read position, the nesting depth, the number of lifetimes bound so
 * far and the state. In Invalid, parse() reads nothing more, yet brackets and separators still
 * come out around a "?" for what is lost; in Stopped, nothing more is written. While printing() is
 * false the same walk consumes the text without following back-references.
 */
#include "demangle/v0/printer.hpp"

namespace demangle::v0 {

using vesh::None;
using vesh::Option;
using vesh::str;
using vesh::u32;
using vesh::u64;
using vesh::u8;
using vesh::usize;
namespace fmt = vesh::fmt;

// One level of nesting, for as long as it lives; false when the step may
// not run (the printer stopped, failed before, or is as deep as allowed).
class Printer::Nested {
 public:
  explicit Nested(Printer& p) : p_(p), entered_(false) {
    if (!p.ready()) return;
    if (p.depth_ == MAX_DEPTH) {
      p.stop();
      return;
    }
    ++p.depth_;
    entered_ = true;
  }
  ~Nested() {
    // Only a level that was counted is taken back, so depth_ stays balanced when the constructor
    // refused to enter.
    if (entered_) --p_.depth_;
  }
  Nested(const Nested&) = delete;
  Nested& operator=(const Nested&) = delete;
  explicit operator bool() const { return entered_; }

 private:
  Printer& p_;
  bool entered_;
};

// Only a failed write counts as an error. A malformed name or a reached bound still gives Ok, with
// "?" in the text.
fmt::Result Printer::result() const {
  if (write_failed_) return vesh::Err(fmt::Error{});
  return vesh::Ok();
}

bool Printer::alternate() const { return out_ != nullptr && out_->alternate(); }

void Printer::print(str text) {
  if (!printing() || state_ == State::Stopped) return;
  if (out_->write_str(text).is_err()) {
    write_failed_ = true;
    state_ = State::Stopped;
  }
}

void Printer::print_decimal(u64 value) {
  // The largest u64, 18446744073709551615, has 20 digits. They come out lowest first, so the
  // buffer fills from its end, and the do loop makes 0 print as "0".
  char buf[20];
  usize i = sizeof buf;
  do {
    buf[--i] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  print(str(buf + i, sizeof buf - i));
}

void Printer::print_hex(u64 value) {
  char buf[16];
  usize i = sizeof buf;
  do {
    buf[--i] = "0123456789abcdef"[value & 15];
    value >>= 4;
  } while (value != 0);
  print(str(buf + i, sizeof buf - i));
}

void Printer::print_ident(const Ident& ident) {
  if (!printing() || state_ == State::Stopped) return;
  if (ident.display(*out_).is_err()) {
    write_failed_ = true;
    state_ = State::Stopped;
  }
}

bool Printer::fail() {
  // Only the first failure prints here; a later "?" comes from ready() when another part is asked
  // for.
  if (state_ == State::Valid) {
    print("?");
    state_ = State::Invalid;
  }
  return false;
}

void Printer::stop() {
  if (state_ == State::Stopped) return;
  // The mark goes out even from a part that is not shown: it tells the
  // reader that the name was cut here.
  bool quiet = quiet_;
  quiet_ = false;
  // This has to run before the state changes, because print() drops everything once Stopped.
  print("?");
  quiet_ = quiet;
  state_ = State::Stopped;
  reached_bound_ = true;
}

// Not a plain query: in the Invalid state each call writes a "?". An unbound lifetime in "&" thus
// gives "&'? ?", the first mark from fail() and the second from the referenced type asking here.
bool Printer::ready() {
  if (state_ == State::Valid) return true;
  if (state_ == State::Invalid) print("?");
  return false;
}

// On None the "?" is already dealt with, by ready() if the name was Invalid before and by fail()
// if this operation refused, so callers simply return.
template <class T, class... Params, class... Args>
Option<T> Printer::parse(Option<T> (Parser::*operation)(Params...), Args... args) {
  if (!ready()) return None;
  Option<T> value = (parser_.*operation)(args...);
  if (value.is_none()) fail();
  return value;
}

template <class F>
void Printer::at_backref(F&& body) {
  auto target = parse(&Parser::backref);
  if (!target) return;
  if (!printing()) return;
  if (backrefs_ == MAX_BACKREFS) {
    stop();
    return;
  }
  // The count is not lowered after the body: it bounds the references followed in total, since
  // references side by side can multiply the output without nesting deeply.
  ++backrefs_;
  // The body reads at the target with the current depth and bound lifetimes; afterwards reading
  // goes on behind the reference.
  Parser after = parser_;
  parser_ = *target;
  body();
  parser_ = after;
}

template <class F>
void Printer::in_binder(F&& body) {
  auto count = parse(&Parser::tagged_integer_62, u8{'G'});
  if (!count) return;
  // Lifetimes are not counted here, which is fine because print_lifetime() returns before it looks
  // at the depth when nothing is shown.
  if (!printing()) {
    body();
    return;
  }
  // Compared as u64 before the narrowing below. The check also keeps the depth at or under the
  // maximum, so this subtraction cannot wrap.
  if (*count > MAX_BOUND_LIFETIMES - bound_lifetime_depth_) {
    stop();
    return;
  }
  u32 n = static_cast<u32>(*count);
  if (n > 0) {
    print("for<");
    for (u32 i = 0; i < n; ++i) {
      if (i > 0) print(", ");
      // Raised before printing, so that index 1 means the lifetime just bound: from depth 0, a
      // count of 2 gives "for<'a, 'b> ".
      ++bound_lifetime_depth_;
      print_lifetime(1);
    }
    print("> ");
  }
  body();
  bound_lifetime_depth_ -= n;
}

void Printer::skip_path() {
  bool quiet = quiet_;
  quiet_ = true;
  print_path(false);
  quiet_ = quiet;
}

void Printer::print_path(bool in_value) {
  Nested nested(*this);
  if (!nested) return;
  auto tag = parse(&Parser::take);
  if (!tag) return;
  switch (*tag) {
    case 'C': {
      auto dis = parse(&Parser::disambiguator);
      if (!dis) return;
      auto name = parse(&Parser::ident);
      if (!name) return;
      print_ident(*name);
      if (printing() && !alternate()) {
        print("[");
        print_hex(*dis);
        print("]");
      }
      return;
    }
    case 'N': {
      auto ns = parse(&Parser::namespace_);
      if (!ns) return;
      // The enclosing path stands before the disambiguator and the identifier in the mangled text,
      // so it must be read first.
      print_path(in_value);
      auto dis = parse(&Parser::disambiguator);
      if (!dis) return;
      auto name = parse(&Parser::ident);
      if (!name) return;
      if (*ns >= 'A' && *ns <= 'Z') {
        print("::{");
        if (*ns == 'C') {
          print("closure");
        } else if (*ns == 'S') {
          print("shim");
        } else {
          char letter = static_cast<char>(*ns);
          print(str(&letter, 1));
        }
        if (!name->is_empty()) {
          print(":");
          print_ident(*name);
        }
        print("#");
        print_decimal(*dis);
        print("}");
      } else if (!name->is_empty()) {
        print("::");
        print_ident(*name);
      }
      return;
    }
    case 'M':
    case 'X':
    case 'Y': {
      if (*tag != 'Y') {
        // The implementation's own path says where it was written, which
        // the type and the interface already tell the reader.
        if (!parse(&Parser::disambiguator)) return;
        skip_path();
      }
      print("<");
      print_type();
      if (*tag != 'M') {
        print(" as ");
        print_path(false);
      }
      print(">");
      return;
    }
    case 'I': {
      print_path(in_value);
      if (in_value) print("::");
      print("<");
      print_generic_args_until_end();
      print(">");
      return;
    }
    case 'B':
      at_backref([&] { print_path(in_value); });
      return;
    default:
      fail();
      return;
  }
}

void Printer::print_generic_args_until_end() {
  // A failure ends the loop as well, so input that runs out without an "E" cannot keep it going;
  // the caller still prints its closing bracket.
  for (usize i = 0; state_ == State::Valid && !parser_.accept('E'); ++i) {
    if (i > 0) print(", ");
    print_generic_arg();
  }
}

usize Printer::print_types_until_end(str separator) {
  usize i = 0;
  for (; state_ == State::Valid && !parser_.accept('E'); ++i) {
    if (i > 0) print(separator);
    print_type();
  }
  return i;
}

void Printer::print_generic_arg() {
  if (parser_.accept('L')) {
    auto lifetime = parse(&Parser::integer_62);
    if (lifetime) print_lifetime(*lifetime);
  } else if (parser_.accept('K')) {
    print_const();
  } else {
    print_type();
  }
}

void Printer::print_lifetime(u64 index) {
  if (!printing()) return;
  print("'");
  if (index == 0) {
    print("_");
    return;
  }
  if (index > bound_lifetime_depth_) {
    fail();
    return;
  }
  // Indexes count outwards from the innermost binder, letters from the outermost. At depth 2,
  // index 1 is 'b and index 2 is 'a; a result of 26 or more prints as a number, such as '_26.
  u64 depth = bound_lifetime_depth_ - index;
  if (depth < 26) {
    char letter = static_cast<char>('a' + depth);
    print(str(&letter, 1));
  } else {
    print("_");
    print_decimal(depth);
  }
}

void Printer::print_type() {
  Nested nested(*this);
  if (!nested) return;
  auto tag = parse(&Parser::take);
  if (!tag) return;
  if (auto name = basic_type(*tag)) {
    print(*name);
    return;
  }
  switch (*tag) {
    case 'R':
    case 'Q': {
      print("&");
      if (parser_.accept('L')) {
        auto lifetime = parse(&Parser::integer_62);
        if (!lifetime) return;
        if (*lifetime != 0) {
          print_lifetime(*lifetime);
          print(" ");
        }
      }
      if (*tag == 'Q') print("mut ");
      print_type();
      return;
    }
    case 'P':
      print("*const ");
      print_type();
      return;
    case 'O':
      print("*mut ");
      print_type();
      return;
    case 'A':
    case 'S':
      print("[");
      print_type();
      if (*tag == 'A') {
        print("; ");
        print_const();
      }
      print("]");
      return;
    case 'T': {
      print("(");
      // The count tells a one-element tuple, "(u8,)", from a type in parentheses.
      if (print_types_until_end(", ") == 1) print(",");
      print(")");
      return;
    }
    case 'F':
      in_binder([&] {
        bool is_unsafe = parser_.accept('U');
        str abi;
        bool has_abi = false;
        if (parser_.accept('K')) {
          has_abi = true;
          if (parser_.accept('C')) {
            abi = "C";
          } else {
            auto ident = parse(&Parser::ident);
            if (!ident) return;
            if (ident->plain_part.is_empty() || !ident->encoded_part.is_empty()) {
              fail();
              return;
            }
            abi = ident->plain_part;
          }
        }
        if (is_unsafe) print("unsafe ");
        if (has_abi) {
          print("extern \"");
          // ABI names are mangled with "_" where they are written with "-".
          usize start = 0;
          // Runs one step past the last character so that the final piece is written too:
          // "rust_abi" goes out as "rust", "-", "abi".
          for (usize i = 0; i <= abi.len(); ++i) {
            if (i == abi.len() || abi.data()[i] == '_') {
              print(str(abi.data() + start, i - start));
              if (i < abi.len()) print("-");
              start = i + 1;
            }
          }
          print("\" ");
        }
        print("fn(");
        print_types_until_end(", ");
        print(")");
        if (!ready()) return;
        if (!parser_.accept('u')) {
          print(" -> ");
          print_type();
        }
      });
      return;
    case 'D': {
      print("dyn ");
      in_binder([&] {
        for (usize i = 0; state_ == State::Valid && !parser_.accept('E'); ++i) {
          if (i > 0) print(" + ");
          print_dyn_trait();
        }
      });
      if (!ready()) return;
      // Read after in_binder() has returned, so the object's own lifetime cannot name one bound by
      // its "dyn for<...>".
      if (!parser_.accept('L')) {
        fail();
        return;
      }
      auto lifetime = parse(&Parser::integer_62);
      if (!lifetime) return;
      if (*lifetime != 0) {
        print(" + ");
        print_lifetime(*lifetime);
      }
      return;
    }
    case 'B':
      at_backref([&] { print_type(); });
      return;
    default:
      // The tag belongs to the path, so it is put back for print_path() to take again.
      parser_.back();
      print_path(false);
      return;
  }
}

void Printer::print_dyn_trait() {
  bool open = print_path_maybe_open_generics();
  while (state_ == State::Valid && parser_.accept('p')) {
    print(open ? ", " : "<");
    open = true;
    auto name = parse(&Parser::ident);
    if (!name) break;
    print_ident(*name);
    print(" = ");
    print_type();
  }
  if (open) print(">");
}

// Returns true when a "<" was left open, so that print_dyn_trait() can add bindings to the same
// list, as in "Fn<(u8,), Output = ()>", and close it.
bool Printer::print_path_maybe_open_generics() {
  Nested nested(*this);
  if (!nested) return false;
  if (parser_.accept('B')) {
    bool open = false;
    at_backref([&] { open = print_path_maybe_open_generics(); });
    return open;
  }
  if (parser_.accept('I')) {
    print_path(false);
    print("<");
    print_generic_args_until_end();
    return true;
  }
  print_path(false);
  return false;
}

void Printer::print_const() {
  Nested nested(*this);
  if (!nested) return;
  if (parser_.accept('B')) {
    at_backref([&] { print_const(); });
    return;
  }
  auto type = parse(&Parser::take);
  if (!type) return;
  switch (*type) {
    case 'h':
    case 't':
    case 'm':
    case 'y':
    case 'o':
    case 'j':
      break;
    default:
      fail();
      return;
  }
  if (parser_.accept('p')) {
    print("_");
  } else {
    auto hex = parse(&Parser::hex_nibbles);
    if (!hex) return;
    // Sixteen nibbles fill a u64. Leading zeros count towards the length, so a 17-digit value
    // starting with 0 is shown in hex too.
    if (hex->len() > 16) {
      print("0x");
      print(*hex);
    } else {
      u64 value = 0;
      for (u8 c : *hex) value = value << 4 | static_cast<u64>(c <= '9' ? c - '0' : c - 'a' + 10);
      print_decimal(value);
    }
  }
  if (printing() && !alternate()) {
    print(": ");
    // Dereferenced unchecked: the switch above has let through only integer tags that basic_type()
    // can name.
    print(*basic_type(*type));
  }
}

}  // namespace demangle::v0
