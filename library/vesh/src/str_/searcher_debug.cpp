// Debug of the searchers: their records with every field, in the compact
// form "Name { field: value, ... }".

#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/str.hpp"
#include "vesh/str_/pattern/char_searcher.hpp"
#include "vesh/str_/pattern/str_searcher.hpp"

namespace vesh::str_::pattern {

namespace {

// Writes "Name { a: 1, b: 2 }" one field at a time; the first error sticks.
class Record {
 public:
  // The name goes out while the members are initialised, and its outcome seeds result_, so a
  // failure here already suppresses the fields that follow.
  Record(fmt::Formatter& f, str name) : f_(f), result_(f.write_str(name)), first_(true) {}
  template <template <class> class Trait, class T>
  Record& field(str name, const T& value) {
    if (result_.is_ok()) result_ = f_.write_str(first_ ? " { " : ", ");
    if (result_.is_ok()) result_ = f_.write_str(name);
    if (result_.is_ok()) result_ = f_.write_str(": ");
    // The caller picks the trait per field: Display for plain numbers, Debug for text and nested
    // records.
    if (result_.is_ok()) result_ = Trait<T>::fmt(value, f_);
    first_ = false;
    return *this;
  }
  // Trait cannot be deduced, so a call without template arguments can only reach this overload or
  // the bool one.
  Record& field(str name, usize value) { return field<fmt::Display>(name, value); }
  Record& field(str name, bool value) { return field<fmt::Display>(name, value); }
  fmt::Result finish() {
    // The brace opens with the first field, so a record without fields must end as its bare name.
    if (result_.is_ok()) result_ = f_.write_str(first_ ? "" : " }");
    return result_;
  }

 private:
  fmt::Formatter& f_;
  fmt::Result result_;
  bool first_;
};

}  // namespace

fmt::Result EmptyNeedle::debug(fmt::Formatter& f) const {
  return Record(f, "EmptyNeedle")
      .field("position", position)
      .field("end", end)
      .field("is_match_fw", is_match_fw)
      .field("is_match_bw", is_match_bw)
      .finish();
}

// For a needle without a short period, memory and memory_back hold USIZE_MAX and print as that
// large number.
fmt::Result TwoWaySearcher::debug(fmt::Formatter& f) const {
  return Record(f, "TwoWaySearcher")
      .field("crit_pos", crit_pos)
      .field("crit_pos_back", crit_pos_back)
      .field("period", period)
      .field<fmt::Display>("byteset", byteset)
      .field("position", position)
      .field("end", end)
      .field("memory", memory)
      .field("memory_back", memory_back)
      .finish();
}

fmt::Result CharSearcher::debug(fmt::Formatter& f) const {
  Record r(f, "CharSearcher");
  r.field<fmt::Debug>("haystack", haystack)
      .field("finger", finger)
      .field("finger_back", finger_back)
      .field<fmt::Debug>("needle", needle)
      .field("utf8_size", utf8_size);
  // The encoding buffer as a list of its four bytes.
  struct Bytes4 {
    // Must point to at least four bytes: the loop prints all four, even where utf8_size is
    // smaller.
    const u8* b;
    fmt::Result debug(fmt::Formatter& g) const {
      for (usize i = 0; i < 4; ++i) {
        if (g.write_str(i == 0 ? "[" : ", ").is_err()) return Err(fmt::Error{});
        if (fmt::Display<u8>::fmt(b[i], g).is_err()) return Err(fmt::Error{});
      }
      return g.write_str("]");
    }
  };
  return r.field<fmt::Debug>("utf8_encoded", Bytes4{utf8_encoded}).finish();
}

fmt::Result StrSearcher::debug(fmt::Formatter& f) const {
  struct Impl {
    const StrSearcherImpl& s;
    fmt::Result debug(fmt::Formatter& g) const {
      // The kind decides which member is read; the other one is left alone.
      bool empty = s.kind == StrSearcherImpl::Kind::Empty;
      if (g.write_str(empty ? "Empty(" : "TwoWay(").is_err()) return Err(fmt::Error{});
      // The inner searcher writes its own record between the parentheses, giving for example
      // Empty(EmptyNeedle { position: 0, ... }). An error returns before the closing parenthesis
      // is written.
      fmt::Result r = empty ? s.empty.debug(g) : s.two_way.debug(g);
      if (r.is_err()) return r;
      return g.write_str(")");
    }
  };
  // The Impl temporary lives until the end of the full expression, so its reference to searcher_
  // is good for the whole chain.
  return Record(f, "StrSearcher")
      .field<fmt::Debug>("haystack", haystack_)
      .field<fmt::Debug>("needle", needle_)
      .field<fmt::Debug>("searcher", Impl{searcher_})
      .finish();
}

}  // namespace vesh::str_::pattern
