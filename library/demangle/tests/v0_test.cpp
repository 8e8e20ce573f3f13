// Version-0 names: the grammar's constructs one by one, names that turn out
// inconsistent while shown, the bounds on nesting and back-references, and
// round trips through a small mangler that builds names from random trees.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "demangle/demangle.hpp"
#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;

namespace {

// Recognition is checked on every call, so each test that shows a name also expects it to be
// accepted as version 0. The demangled value may refer to the bytes of name, which outlive it
// here.
std::string show(const std::string& name, bool alternate) {
  auto d = demangle::demangle(vesh::str(name.data(), name.size()));
  EXPECT_EQ(d.form(), demangle::Form::V0) << name;
  test_support::StringSink sink;
  if (alternate) {
    (void)vesh::fmt::write(sink, "{:#}"_f, d);
  } else {
    (void)vesh::fmt::write(sink, "{}"_f, d);
  }
  return sink.text;
}

std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    vesh::u8 buf[4];
    out.append(reinterpret_cast<char*>(buf), vesh::char_::encode_utf8_raw(c, buf));
  }
  return out;
}

// RFC 3492 encoding with "_" as the delimiter, as the compiler writes it.
std::string punycode(const std::u32string& text) {
  // Digit values 0 to 25 are "a" to "z", 26 to 35 are "0" to "9".
  auto digit = [](vesh::u32 d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); };
  // Bias adaptation from the RFC. The first delta is divided by 700 because it tends to be large,
  // later ones by 2; 455 is (36 - 1) * 26 / 2, the point from which another digit is assumed.
  auto adapt = [](vesh::u32 delta, vesh::u32 points, bool first) {
    delta = first ? delta / 700 : delta / 2;
    delta += delta / points;
    vesh::u32 k = 0;
    for (; delta > 455; k += 36) delta /= 35;
    return k + 36 * delta / (delta + 38);
  };
  std::string out;
  for (char32_t c : text)
    if (c < 0x80) out += static_cast<char>(c);
  // The ASCII characters go first, and the delimiter follows only if there were some: "gödel"
  // becomes "gdel_5qa", while "ü" becomes "tda" with no "_" at all.
  vesh::u32 basic = static_cast<vesh::u32>(out.size()), handled = basic;
  if (basic > 0) out += '_';
  vesh::u32 n = 0x80, delta = 0, bias = 72;
  while (handled < text.size()) {
    // Finds the smallest code point not yet written, as the code points are inserted in ascending
    // order.
    vesh::u32 m = 0xFFFFFFFF;
    for (char32_t c : text)
      if (c >= n && c < m) m = c;
    // Skipping one code point value passes over handled + 1 insertion places, so the jump from n
    // to m is scaled by that. For "ü" alone this gives (252 - 128) * 1 = 124.
    delta += (m - n) * (handled + 1);
    n = m;
    for (char32_t c : text) {
      if (c < n) ++delta;
      if (c != n) continue;
      // Writes delta as a number with variable-length digits, where a digit below its threshold t
      // is the last. For 124 with bias 72: t is 1, the digit is 1 + 123 % 35 = 19, "t", and 3 is
      // left; then 1 + 2 % 35 = 3, "d", and 0 is left; then t is 26 and 0 ends it as "a".
      vesh::u32 q = delta;
      for (vesh::u32 k = 36;; k += 36) {
        vesh::u32 t = k <= bias ? 1 : k >= bias + 26 ? 26 : k - bias;
        if (q < t) break;
        out += digit(t + (q - t) % (36 - t));
        q = (q - t) / (36 - t);
      }
      out += digit(q);
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

// A length-prefixed identifier, Punycode when it is not ASCII.
std::string mangle_ident(const std::u32string& ident) {
  bool ascii = true;
  for (char32_t c : ident) ascii = ascii && c < 0x80;
  std::string text = ascii ? utf8(ident) : punycode(ident);
  std::string out = ascii ? "" : "u";
  out += std::to_string(text.size());
  // The length does not count this separator: "_bar" is written "4__bar". Without it a leading
  // digit would be read as part of the length.
  if (!text.empty() && (text[0] == '_' || (text[0] >= '0' && text[0] <= '9'))) out += '_';
  return out + text;
}

// Zero is a bare "_" and any other value is written as x - 1 in base 62 before the "_": 1 is "0_",
// 2 is "1_", 62 is "Z_" and 63 is "10_".
std::string base62(vesh::u64 x) {
  if (x == 0) return "_";
  x -= 1;
  std::string digits;
  do {
    vesh::u64 d = x % 62;
    digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : d < 36 ? 'a' + (d - 10) : 'A' + (d - 36)));
    x /= 62;
  } while (x != 0);
  return digits + "_";
}

// The expected texts of one name: plain for "{}", alternate for "{:#}", which leaves out the
// "[...]" after a library's name and the type after a constant. The fields own their text because
// some rows are put together at run time.
struct Case {
  std::string name;
  std::string plain;
  std::string alternate;
};

TEST(DemangleV0, Constructs) {
  // One character more than the longest identifier that is decoded; it has to come out as
  // "punycode{...}" with its encoded text.
  std::u32string long_ident(129, U'é');
  std::u32string longest_ident(128, U'é');
  // Numbers in the names are offset. In "st_" the "t" is 29, which base 62 reads as 30 and the
  // disambiguator raises to 31, shown as [1f]. In the same way "Gp_" binds 25 + 2 = 27 lifetimes,
  // one more than there are letters.
  const Case cases[] = {
      {"_RCst_3abc", "abc[1f]", "abc"},
      {"_RNCCst_3abc0", "abc[1f]::{closure#0}", "abc::{closure#0}"},
      {"_RNCNvC3foo4mains_5inner", "foo[0]::main::{closure:inner#1}", "foo::main::{closure:inner#1}"},
      {"_RNSNvC3foo4main0", "foo[0]::main::{shim#0}", "foo::main::{shim#0}"},
      {"_RNXNvC3foo4main0", "foo[0]::main::{X#0}", "foo::main::{X#0}"},
      {"_RNvNtC3foo3bar0", "foo[0]::bar", "foo::bar"},
      // Generic arguments: value paths take "::<", type paths "<".
      {"_RINvC3foo3barhtmE", "foo[0]::bar::<u8, u16, u32>", "foo::bar::<u8, u16, u32>"},
      {"_RIC3fooINtC3std3VechEE", "foo[0]::<std[0]::Vec<u8>>", "foo::<std::Vec<u8>>"},
      {"_RIC3fooabcdefhijlmnopstuvxyzE",
       "foo[0]::<i8, bool, char, f64, str, f32, u8, isize, usize, i32, u32, i128, u128, _, i16, u16, (), ..., i64, u64, !>",
       "foo::<i8, bool, char, f64, str, f32, u8, isize, usize, i32, u32, i128, u128, _, i16, u16, (), ..., i64, u64, !>"},
            // Tuples: one element takes a trailing comma, none is the unit.
      {"_RIC3fooTaETEThbEE", "foo[0]::<(i8,), (), (u8, bool)>", "foo::<(i8,), (), (u8, bool)>"},
      {"_RIC3fooRaQhPbOcSmAhj3_E", "foo[0]::<&i8, &mut u8, *const bool, *mut char, [u32], [u8; 3: usize]>",
       "foo::<&i8, &mut u8, *const bool, *mut char, [u32], [u8; 3]>"},
      // Functions: a unit result is left out.
      {"_RIC3fooFaEuFabEcFUKCEuFK8rust_abiEuE",
       "foo[0]::<fn(i8), fn(i8, bool) -> char, unsafe extern \"C\" fn(), extern \"rust-abi\" fn()>",
       "foo::<fn(i8), fn(i8, bool) -> char, unsafe extern \"C\" fn(), extern \"rust-abi\" fn()>"},
      // Binders and lifetimes: the innermost bound lifetime is 'a.
      {"_RIC3fooFG_RL0_hEuL_E", "foo[0]::<for<'a> fn(&'a u8), '_>", "foo::<for<'a> fn(&'a u8), '_>"},
      {"_RIC3fooFG0_RL0_hRL1_hEuE", "foo[0]::<for<'a, 'b> fn(&'b u8, &'a u8)>",
       "foo::<for<'a, 'b> fn(&'b u8, &'a u8)>"},
      {"_RIC3fooFGp_RL0_hEuE",
       "foo[0]::<for<'a, 'b, 'c, 'd, 'e, 'f, 'g, 'h, 'i, 'j, 'k, 'l, 'm, 'n, 'o, 'p, 'q, 'r, 's, 't, 'u, 'v, 'w, 'x, "
       "'y, 'z, '_26> fn(&'_26 u8)>",
       "foo::<for<'a, 'b, 'c, 'd, 'e, 'f, 'g, 'h, 'i, 'j, 'k, 'l, 'm, 'n, 'o, 'p, 'q, 'r, 's, 't, 'u, 'v, 'w, 'x, "
       "'y, 'z, '_26> fn(&'_26 u8)>"},
      // Interface objects, with associated-type bindings.
      {"_RIC3fooDNtC3std4SendEL_E", "foo[0]::<dyn std[0]::Send>", "foo::<dyn std::Send>"},
      {"_RIC3fooDINtC3std2FnThEEp6OutputuNtB9_4SyncEL_E",
       "foo[0]::<dyn std[0]::Fn<(u8,), Output = ()> + std[0]::Sync>",
       "foo::<dyn std::Fn<(u8,), Output = ()> + std::Sync>"},
      {"_RIC3fooFG_DNtC3std4SendEL0_EuE", "foo[0]::<for<'a> fn(dyn std[0]::Send + 'a)>",
       "foo::<for<'a> fn(dyn std::Send + 'a)>"},
      {"_RIC3fooDG_NtC3std8Iteratorp4ItemRL0_hEL_E", "foo[0]::<dyn for<'a> std[0]::Iterator<Item = &'a u8>>",
       "foo::<dyn for<'a> std::Iterator<Item = &'a u8>>"},
      // Implementations.
      {"_RNvMC3fooNtB2_3Bar3new", "<foo[0]::Bar>::new", "<foo::Bar>::new"},
      {"_RNvXs_C3fooNtB4_3BarNtC3std5Clone5clone", "<foo[0]::Bar as std[0]::Clone>::clone",
       "<foo::Bar as std::Clone>::clone"},
      {"_RNvYNtC3foo3BarNtC3std5Clone5clone", "<foo[0]::Bar as std[0]::Clone>::clone",
       "<foo::Bar as std::Clone>::clone"},
      // Constants: decimal up to 16 digits, "0x" and the digits beyond.
      {"_RIC3fooKj1f_KhpKy_Koffffffffffffffff_E", "foo[0]::<31: usize, _: u8, 0: u64, 18446744073709551615: u128>",
       "foo::<31, _, 0, 18446744073709551615>"},
      {"_RIC3fooKj0123456789abcdef0_E", "foo[0]::<0x0123456789abcdef0: usize>", "foo::<0x0123456789abcdef0>"},
      {"_RIC3fooKj1_KB6_E", "foo[0]::<1: usize, 1: usize>", "foo::<1, 1>"},
      // Identifiers: a "_" separates a length from text that starts with a
      // digit or "_"; Punycode decodes, up to 128 characters.
      {"_RNvC3foo4__bar", "foo[0]::_bar", "foo::_bar"},
      {"_RNvC3foo4_1bar", "foo[0]::1bar", "foo::1bar"},
      {"_RNvC3foou8gdel_5qa", "foo[0]::gödel", "foo::gödel"},
      {"_RNvC3foou3tda", "foo[0]::ü", "foo::ü"},
      {"_RNvC3foo" + mangle_ident(longest_ident), "foo[0]::" + utf8(longest_ident), "foo::" + utf8(longest_ident)},
      {"_RNvC3foo" + mangle_ident(long_ident), "foo[0]::punycode{" + punycode(long_ident) + "}",
       "foo::punycode{" + punycode(long_ident) + "}"},
      {"_RNvC3foou5ab_99", "foo[0]::punycode{ab-99}", "foo::punycode{ab-99}"},
      // Other prefixes, and an instantiating library that is not shown.
      {"RNvC3foo3bar", "foo[0]::bar", "foo::bar"},
      {"__RNvC3foo3bar", "foo[0]::bar", "foo::bar"},
      {"_RNvC3foo3barC4user", "foo[0]::bar", "foo::bar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(show(c.name, false), c.plain);
    EXPECT_EQ(show(c.name, true), c.alternate);
  }
}

// Offsets count from the byte after "_R". In "_RNvB0_3bar" the "0_" means 1, the "v", which is no
// path tag: that prints the first "?", and the second comes when the outer path goes on to ask for
// its disambiguator.
TEST(DemangleV0, InconsistentNamesShowQuestionMarks) {
  // Recognition checks structure only; what it cannot see shows as "?"
  // from there on, the rest keeping its shape.
  const Case cases[] = {
      // A lifetime no binder binds.
      {"_RIC3fooRL1_hE", "foo[0]::<&'? ?>", "foo::<&'? ?>"},
      // A back-reference into the middle of an identifier.
      {"_RINvC3foo3barB3_E", "foo[0]::bar::<?>", "foo::bar::<?>"},
      // A back-reference to a type where a constant belongs.
      {"_RIC3fooKB3_E", "foo[0]::<?>", "foo::<?>"},
      // A path whose back-reference lands on a namespace letter.
      {"_RNvB0_3bar", "??", "??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(show(c.name, false), c.plain);
    EXPECT_EQ(show(c.name, true), c.alternate);
  }
}

TEST(DemangleV0, NestingPastTheBound) {
  using demangle::v0::Printer;
  // Deep enough that following every level would put the call stack at risk. show() expects each
  // of these names to be recognised, so reaching the bound while checking must not refuse the
  // name.
  const std::size_t n = 100000;
  // Paths nested far past the bound: the walk stops there with "?".
  std::string paths = "_R" + std::string(n, 'N') + "C3foo";
  // One namespace identifier for each "N". The innermost path is printed first, so when the bound
  // is reached nothing has been written yet and the whole output is "?".
  for (std::size_t i = 0; i < n; ++i) paths += "v3bar";
  EXPECT_EQ(show(paths, false), "?");
  // Types: the brackets opened so far, then "?".
  std::string types = "_RIC3foo" + std::string(n, 'S') + "hE";
  std::string shown = show(types, false);
  // The outer generic path holds one level, which leaves MAX_DEPTH - 1 for the slices. No "]" or
  // ">" follows the "?", because a stopped printer writes nothing more.
  EXPECT_EQ(shown, "foo[0]::<" + std::string(Printer::MAX_DEPTH - 1, '[') + "?");
  // A chain of back-references nests only while shown: each link refers
  // to the one before it from inside an implementation's path, which is
  // not shown, and the type shown is the last link.
  std::string chain = "_RNvMIC3foo";
  // The offset at which the next piece will start: back-references do not count the two bytes of
  // "_R".
  std::size_t previous = chain.size() - 2;
  chain += "Sh";
  for (std::size_t i = 0; i < 5000; ++i) {
    std::size_t here = chain.size() - 2;
    // The links stand side by side as generic arguments, so recognising them stays shallow. Each
    // one is a slice whose element type is a reference to the link before.
    chain += "SB" + base62(previous);
    previous = here;
  }
  // The "E" closes the argument list, and the reference after it is the type that the
  // implementation is for, the only part of this path that is shown.
  chain += "EB" + base62(previous) + "3bar";
  shown = show(chain, false);
  // Each link costs two levels, one for the reference and one for the slice, but prints just one
  // "[", so the text stays shorter than the depth allowed.
  EXPECT_LT(shown.size(), Printer::MAX_DEPTH);
  EXPECT_EQ(shown.substr(0, 2), "<[");
  EXPECT_EQ(shown.back(), '?');
  // A back-reference that leads back to itself.
  EXPECT_EQ(show("_RNvB_3bar", false), "?");
}

// Besides the doubling tuples this covers one binder just over its limit. The count after "G" is
// written less one, so base62(MAX_BOUND_LIFETIMES) there asks for one lifetime more than may be
// bound.
TEST(DemangleV0, BackReferencesPastTheBound) {
  using demangle::v0::Printer;
  // Each tuple holds the one before it twice: 2^60 leaves if followed
  // without a bound.
  std::string name = "_RIC3foo";
  std::size_t previous = name.size() - 2;
  name += "Thh";
  name += "E";
  for (int i = 0; i < 60; ++i) {
    std::size_t here = name.size() - 2;
    // Both elements refer to the previous tuple, so the link made for i expands to 2^(i + 1)
    // copies of the first one while adding only a few bytes to the name.
    name += "TB" + base62(previous) + "B" + base62(previous) + "E";
    previous = here;
  }
  name += "E";
  std::string shown = show(name, false);
  EXPECT_EQ(shown.back(), '?');
  // Every reference followed prints at most one small tuple's worth.
  EXPECT_LT(shown.size(), 20 * static_cast<std::size_t>(Printer::MAX_BACKREFS));
  // Binders that bind more lifetimes than allowed are cut the same way.
  EXPECT_EQ(show("_RIC3fooFG" + base62(Printer::MAX_BOUND_LIFETIMES) + "EuE", false), "foo[0]::<?");
  // Huge counts and lengths that overflow 64 bits are refused outright.
  for (const char* bad : {"_RIC3fooFGzzzzzzzzzzzzzzzzzzzz_EuE", "_RNvC3foo99999999999999999999999bar",
                          "_RIC3fooKB99999999999999999999_E"}) {
    // Refused when the name is recognised, unlike the cases above, which are accepted and then cut
    // off while shown.
    EXPECT_EQ(demangle::demangle(bad).form(), demangle::Form::None) << bad;
  }
}

// ---- Round trips: random trees, mangled and rendered independently.

struct Node;
using NodePtr = std::shared_ptr<const Node>;

// One node type for every construct, from which Mangler and Renderer each work on their own. Which
// fields count depends on kind; the others keep their defaults and are ignored.
struct Node {
  // Paths: C N I M X Y. Types: b (basic), R Q P O A S T F D. Arguments: L
  // (lifetime), K (constant). Interfaces of D: d.
  char kind;
  std::u32string ident;
  vesh::u64 dis = 0;
  char tag = 0;  // namespace, basic type or constant type
  // Counts outwards from the innermost binder, starting at 1. Zero is the lifetime without a name:
  // a reference leaves it out, while a generic argument shows it as '_.
  vesh::u64 lifetime = 0;
  vesh::u64 binder = 0;
  bool unsafe_ = false;
  // Spelled as it is shown, with "-"; the mangler turns that into "_". Empty means that no ABI is
  // written.
  std::string abi;
  std::string hex;  // empty: the placeholder
  // The order is fixed by kind. I: the path, then its arguments. M: the implementation's path, the
  // type; X adds the interface. Y: the type, the interface. A: the element, the length. F: the
  // result first, then the parameters.
  std::vector<NodePtr> kids;
  std::vector<std::pair<std::u32string, NodePtr>> bindings;
};

// Writes a tree as a version-0 name without the "_R". Since out starts empty, a position in it is
// already the offset that a back-reference needs, so a Mangler must serve one name only.
class Mangler {
 public:
  explicit Mangler(bool backrefs) : backrefs_(backrefs) {}
  std::string out;

  void path(const Node& n) {
    if (reuse(n)) return;
    switch (n.kind) {
      case 'C':
        out += "C";
        dis(n.dis);
        out += mangle_ident(n.ident);
        break;
      case 'N':
        out += std::string("N") + n.tag;
        path(*n.kids[0]);
        dis(n.dis);
        out += mangle_ident(n.ident);
        break;
      case 'I':
        out += "I";
        path(*n.kids[0]);
        for (std::size_t i = 1; i < n.kids.size(); ++i) arg(*n.kids[i]);
        out += "E";
        break;
      case 'M':
      case 'X':
        out += n.kind;
        dis(n.dis);
        path(*n.kids[0]);
        type(*n.kids[1]);
        if (n.kind == 'X') path(*n.kids[2]);
        break;
      case 'Y':
        out += "Y";
        type(*n.kids[0]);
        path(*n.kids[1]);
        break;
    }
  }

  void type(const Node& n) {
    if (n.kind == 'b') {
      out += n.tag;
      return;
    }
    // Paths are handed on before reuse() is asked, because path() asks it too. Asking twice would
    // find the entry made a moment earlier and write a reference to its own position.
    if (std::string("CNIMXY").find(n.kind) != std::string::npos) return path(n);
    if (reuse(n)) return;
    out += n.kind;
    switch (n.kind) {
      case 'R':
      case 'Q':
        // A reference with no lifetime to show omits the "L" altogether, whereas arg() writes "L_"
        // for zero.
        if (n.lifetime != 0) out += "L" + base62(n.lifetime);
        type(*n.kids[0]);
        break;
      case 'P':
      case 'O':
      case 'S':
        type(*n.kids[0]);
        break;
      case 'A':
        type(*n.kids[0]);
        konst(*n.kids[1]);
        break;
      case 'T':
        for (const NodePtr& k : n.kids) type(*k);
        out += "E";
        break;
      case 'F':
        binder(n.binder);
        if (n.unsafe_) out += "U";
        if (n.abi == "C") {
          out += "KC";
        } else if (!n.abi.empty()) {
          std::string abi = n.abi;
          for (char& c : abi)
            if (c == '-') c = '_';
          out += "K" + mangle_ident(std::u32string(abi.begin(), abi.end()));
        }
        // The parameters go out first and the result after the "E", although the result is
        // kids[0].
        for (std::size_t i = 1; i < n.kids.size(); ++i) type(*n.kids[i]);
        out += "E";
        type(*n.kids[0]);
        break;
      case 'D':
        binder(n.binder);
        for (const NodePtr& t : n.kids) {
          path(*t->kids[0]);
          for (const auto& [name, ty] : t->bindings) {
            out += "p" + mangle_ident(name);
            type(*ty);
          }
        }
        out += "E";
        out += "L" + base62(n.lifetime);
        break;
    }
  }

  void arg(const Node& n) {
    if (n.kind == 'L') {
      out += "L" + base62(n.lifetime);
    } else if (n.kind == 'K') {
      out += "K";
      konst(n);
    } else {
      type(n);
    }
  }

  void konst(const Node& n) {
    // arg() has written the "K" by now, so the position recorded is that of the constant's type,
    // which is where the printer resumes when it follows the reference.
    if (reuse(n)) return;
    out += n.tag;
    out += n.hex.empty() ? "p" : n.hex + "_";
  }

 private:
  void dis(vesh::u64 d) {
    // Zero is left out, so what is written starts at one: 1 is "s_" and 2 is "s0_". binder() does
    // the same with "G".
    if (d != 0) out += "s" + base62(d - 1);
  }
  void binder(vesh::u64 n) {
    if (n != 0) out += "G" + base62(n - 1);
  }
  // The plain text of a subtree is its identity: a repeat becomes a
  // back-reference to where it was first written.
  bool reuse(const Node& n) {
    // Lifetimes are relative to the innermost binder, so equal text may be shown with different
    // letters in different places. That is no obstacle to reuse, as the printer reads the target
    // again at the current depth.
    if (!backrefs_) return false;
    // A second mangler without back-references builds the key, so the key does not depend on what
    // was written earlier, and the recursion ends there.
    Mangler plain(false);
    if (n.kind == 'K') {
      plain.konst(n);
      plain.out = "K" + plain.out;
    } else if (std::string("CNIMXY").find(n.kind) != std::string::npos) {
      plain.path(n);
    } else {
      plain.type(n);
    }
    // Taken before anything of this subtree is written, so out.size() is where it will start.
    // emplace() keeps the first position, and every later repeat refers to that one.
    auto [it, fresh] = seen_.emplace(plain.out, out.size());
    if (fresh) return false;
    out += "B" + base62(it->second);
    return true;
  }

  bool backrefs_;
  std::map<std::string, std::size_t> seen_;
};

std::string basic_name(char tag) {
  static const std::map<char, std::string> NAMES = {
      {'a', "i8"},   {'b', "bool"}, {'c', "char"}, {'d', "f64"},  {'e', "str"},  {'f', "f32"},  {'h', "u8"},
      {'i', "isize"}, {'j', "usize"}, {'l', "i32"}, {'m', "u32"}, {'n', "i128"}, {'o', "u128"}, {'p', "_"},
      {'s', "i16"},  {'t', "u16"},  {'u', "()"},   {'v', "..."},  {'x', "i64"},  {'y', "u64"},  {'z', "!"}};
  return NAMES.at(tag);
}

// Produces the expected text straight from the tree, without the mangled name. depth plays the
// part of the printer's count of bound lifetimes and must be back at its old value after each
// binder's scope.
struct Renderer {
  bool alternate;
  vesh::u64 depth = 0;

  std::string lifetime(vesh::u64 index) const {
    if (index == 0) return "'_";
    // Needs index to be at most depth, or the unsigned subtraction wraps; the generator draws its
    // lifetimes within that range.
    vesh::u64 d = depth - index;
    return d < 26 ? std::string("'") + static_cast<char>('a' + d) : "'_" + std::to_string(d);
  }
  // Leaves depth raised for the part that the binder covers. The caller saves the old value and
  // puts it back.
  std::string binder(vesh::u64 n) {
    if (n == 0) return "";
    std::string s = "for<";
    for (vesh::u64 i = 0; i < n; ++i) {
      if (i > 0) s += ", ";
      ++depth;
      s += lifetime(1);
    }
    return s + "> ";
  }
  std::string hex(vesh::u64 v) const {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
    return buf;
  }

  std::string path(const Node& n, bool in_value) {
    switch (n.kind) {
      case 'C':
        return utf8(n.ident) + (alternate ? "" : "[" + hex(n.dis) + "]");
      case 'N': {
        std::string s = path(*n.kids[0], in_value);
        if (n.tag >= 'A' && n.tag <= 'Z') {
          std::string ns = n.tag == 'C' ? "closure" : n.tag == 'S' ? "shim" : std::string(1, n.tag);
          return s + "::{" + ns + (n.ident.empty() ? "" : ":" + utf8(n.ident)) + "#" + std::to_string(n.dis) + "}";
        }
        return s + (n.ident.empty() ? "" : "::" + utf8(n.ident));
      }
      case 'I': {
        std::string s = path(*n.kids[0], in_value) + (in_value ? "::<" : "<");
        for (std::size_t i = 1; i < n.kids.size(); ++i) s += (i > 1 ? ", " : "") + arg(*n.kids[i]);
        return s + ">";
      }
      case 'M':
        // kids[0], the implementation's own path, is mangled but must not show up in the text.
        return "<" + type(*n.kids[1]) + ">";
      case 'X':
        return "<" + type(*n.kids[1]) + " as " + path(*n.kids[2], false) + ">";
      case 'Y':
        return "<" + type(*n.kids[0]) + " as " + path(*n.kids[1], false) + ">";
    }
    return "!";
  }

  std::string type(const Node& n) {
    switch (n.kind) {
      case 'b':
        return basic_name(n.tag);
      case 'R':
      case 'Q':
        return "&" + (n.lifetime != 0 ? lifetime(n.lifetime) + " " : "") + (n.kind == 'Q' ? "mut " : "") +
               type(*n.kids[0]);
      case 'P':
        return "*const " + type(*n.kids[0]);
      case 'O':
        return "*mut " + type(*n.kids[0]);
      case 'S':
        return "[" + type(*n.kids[0]) + "]";
      case 'A':
        return "[" + type(*n.kids[0]) + "; " + konst(*n.kids[1]) + "]";
      case 'T': {
        std::string s = "(";
        for (std::size_t i = 0; i < n.kids.size(); ++i) s += (i > 0 ? ", " : "") + type(*n.kids[i]);
        return s + (n.kids.size() == 1 ? ",)" : ")");
      }
      case 'F': {
        vesh::u64 outer = depth;
        std::string s = binder(n.binder) + (n.unsafe_ ? "unsafe " : "");
        if (!n.abi.empty()) s += "extern \"" + n.abi + "\" ";
        s += "fn(";
        for (std::size_t i = 1; i < n.kids.size(); ++i) s += (i > 1 ? ", " : "") + type(*n.kids[i]);
        s += ")";
        const Node& result = *n.kids[0];
        // Only a result that is the unit type itself is left out; any other is shown after the
        // arrow.
        if (!(result.kind == 'b' && result.tag == 'u')) s += " -> " + type(result);
        depth = outer;
        return s;
      }
      case 'D': {
        vesh::u64 outer = depth;
        std::string s = "dyn " + binder(n.binder);
        for (std::size_t i = 0; i < n.kids.size(); ++i) {
          const Node& t = *n.kids[i];
          const Node& p = *t.kids[0];
          s += i > 0 ? " + " : "";
          bool open = p.kind == 'I';
          if (open) {
            s += path(*p.kids[0], false) + "<";
            for (std::size_t j = 1; j < p.kids.size(); ++j) s += (j > 1 ? ", " : "") + arg(*p.kids[j]);
          } else {
            s += path(p, false);
          }
          for (const auto& [name, ty] : t.bindings) {
            s += open ? ", " : "<";
            open = true;
            s += utf8(name) + " = " + type(*ty);
          }
          if (open) s += ">";
        }
        depth = outer;
        if (n.lifetime != 0) s += " + " + lifetime(n.lifetime);
        return s;
      }
    }
    return path(n, false);
  }

  std::string arg(const Node& n) {
    if (n.kind == 'L') return lifetime(n.lifetime);
    if (n.kind == 'K') return konst(n);
    return type(n);
  }

  std::string konst(const Node& n) const {
    std::string s;
    if (n.hex.empty()) {
      s = "_";
    } else if (n.hex.size() > 16) {
      s = "0x" + n.hex;
    } else {
      // At most 16 digits get here, so the value fits the 64 bits that stoull returns.
      s = std::to_string(std::stoull(n.hex, nullptr, 16));
    }
    if (!alternate) s += ": " + basic_name(n.tag);
    return s;
  }
};

// Grows random trees that are consistent by construction, so each must be shown without a "?". The
// budget shrinks on the way down, and at zero path() and type() give a leaf, which ends the
// recursion.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  NodePtr path(int budget) {
    auto n = std::make_shared<Node>();
    int pick = budget <= 0 ? 0 : below(8);
    if (pick <= 1) {
      n->kind = 'C';
      n->ident = ident(false);
      n->dis = below(3) == 0 ? 0 : rng_() % 100000;
    } else if (pick <= 4) {
      n->kind = 'N';
      n->tag = "vtCSXvtv"[below(8)];
      n->kids.push_back(path(budget - 1));
      // Only the upper-case namespaces, shown in braces, may go without a name here.
      n->ident = ident(n->tag >= 'A' && n->tag <= 'Z');
      n->dis = below(2) == 0 ? 0 : below(40);
    } else if (pick == 5) {
      n->kind = 'I';
      n->kids.push_back(path(budget - 1));
      for (int i = 0, k = 1 + below(3); i < k; ++i) n->kids.push_back(arg(budget - 1));
    } else {
      n->kind = "MXY"[below(3)];
      n->dis = below(2);
      // Children are added in the order that Mangler and Renderer index them: the implementation's
      // path for M and X, then the type, then the interface for X and Y.
      if (n->kind != 'Y') n->kids.push_back(path(budget - 2));
      n->kids.push_back(type(budget - 1));
      if (n->kind != 'M') n->kids.push_back(path(budget - 2));
    }
    return n;
  }

  NodePtr type(int budget) {
    auto n = std::make_shared<Node>();
    int pick = budget <= 0 ? 0 : below(12);
    if (pick <= 2) {
      n->kind = 'b';
      n->tag = "abcdefhijlmnopstuvxyz"[below(21)];
      return n;
    }
    if (pick == 3) return path(budget - 1);
    n->kind = "RQPOASTFD"[pick - 4 < 8 ? pick - 4 : below(9)];
    switch (n->kind) {
      case 'R':
      case 'Q':
        // Draws from 0 to depth_, so the lifetime is either unnamed or bound by an enclosing
        // binder.
        n->lifetime = below(static_cast<int>(depth_) + 1);
        n->kids.push_back(type(budget - 1));
        break;
      case 'P':
      case 'O':
      case 'S':
        n->kids.push_back(type(budget - 1));
        break;
      case 'A':
        n->kids.push_back(type(budget - 1));
        n->kids.push_back(konst());
        break;
      case 'T':
        for (int i = 0, k = below(4); i < k; ++i) n->kids.push_back(type(budget - 1));
        break;
      case 'F': {
        n->binder = below(3);
        // Raised before the result and the parameters are made, as both may use the lifetimes
        // bound here, and lowered again by the same amount afterwards.
        depth_ += n->binder;
        n->unsafe_ = below(2) == 0;
        n->abi = std::vector<std::string>{"", "", "C", "sysv64", "rust-call"}[below(5)];
        n->kids.push_back(below(2) == 0 ? basic('u') : type(budget - 1));
        for (int i = 0, k = below(3); i < k; ++i) n->kids.push_back(type(budget - 1));
        depth_ -= n->binder;
        break;
      }
      case 'D': {
        n->binder = below(2);
        depth_ += n->binder;
        for (int i = 0, k = 1 + below(2); i < k; ++i) {
          auto t = std::make_shared<Node>();
          t->kind = 'd';
          t->kids.push_back(path(budget - 1));
          for (int j = 0, b = below(3); j < b; ++j) t->bindings.emplace_back(ident(false), type(budget - 1));
          n->kids.push_back(t);
        }
        depth_ -= n->binder;
        n->lifetime = below(static_cast<int>(depth_) + 1);
        break;
      }
    }
    return n;
  }

  NodePtr arg(int budget) {
    int pick = below(6);
    if (pick == 0) {
      auto n = std::make_shared<Node>();
      n->kind = 'L';
      n->lifetime = below(static_cast<int>(depth_) + 1);
      return n;
    }
    if (pick == 1) return konst();
    return type(budget);
  }

 private:
  // n must be above zero, since it is the divisor. The result lies between 0 and n - 1.
  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  NodePtr basic(char tag) {
    auto n = std::make_shared<Node>();
    n->kind = 'b';
    n->tag = tag;
    return n;
  }

  NodePtr konst() {
    auto n = std::make_shared<Node>();
    n->kind = 'K';
    n->tag = "htmyoj"[below(6)];
    // The lengths lie on both sides of 16, where the display changes from decimal to hex. Length 0
    // stays the placeholder half of the time and otherwise becomes the single digit "0".
    int digits = std::vector<int>{0, 1, 2, 8, 16, 17, 20}[below(7)];
    for (int i = 0; i < digits; ++i) n->hex += "0123456789abcdef"[below(16)];
    if (digits == 0 && below(2) == 0) n->hex = "0";
    return n;
  }

  std::u32string ident(bool may_be_empty) {
    // A mix of plain names, names that start with "_" or a digit and so need the separator after
    // their length, and names outside ASCII that go through punycode().
    static const std::u32string IDENTS[] = {U"foo", U"bar", U"_x", U"9lives", U"a_b", U"gödel",
                                            U"日本語", U"ünï_cödé", U"Vec", U"x"};
    if (may_be_empty && below(2) == 0) return U"";
    return IDENTS[below(10)];
  }

  std::mt19937 rng_;
  vesh::u64 depth_ = 0;
};

TEST(DemangleV0, RoundTrips) {
  // The fixed seed gives the same sequence of trees on each run, so a failing name can be
  // reproduced.
  Generator gen(12345);
  for (int i = 0; i < 1500; ++i) {
    NodePtr tree = gen.path(1 + i % 6);
    // Every third tree is written out in full, the others with back-references. The expected text
    // is the same either way, as Renderer knows nothing of references.
    Mangler m(i % 3 != 0);
    m.path(*tree);
    // Every fifth name also carries an instantiating library, which has to be read but not shown.
    if (i % 5 == 0) m.out += "C4user";
    std::string name = "_R" + m.out;
    SCOPED_TRACE(name);
    Renderer plain{false}, alternate{true};
    ASSERT_EQ(show(name, false), plain.path(*tree, true));
    ASSERT_EQ(show(name, true), alternate.path(*tree, true));
    // A suffix trails the name; a cut-off name is refused.
    ASSERT_EQ(show(name + ".cold", true), alternate.path(*tree, true) + ".cold");
    ASSERT_EQ(demangle::demangle(vesh::str(name.data(), name.size() - 1)).form(), demangle::Form::None);
  }
}

}  // namespace
