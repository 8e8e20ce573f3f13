// Integers formatted with widths into Strings, as a program writes it: the
// compiled format string inlines down to the String's byte copies, where
// g++ once warned (-Wstringop-overflow) about a copy it could not bound. A
// user type formats itself, and a helper writes through a sink reference
// to a String, whose table calls become direct once inlined (g++ -Og
// refused them while the table functions were forced inline).
#include "nusk/prelude.hpp"

using namespace nusk::literals;

namespace {

nusk::String padded(long long v) { return nusk::fmt::format("[{:>5}]"_f, v); }

template <class T>
nusk::String row(T v) {
  return nusk::fmt::format("{:<6}|{:^8}|{:>+10}|{:08}|{:#x}|{:>12b}|{:o}|{:e}"_f, v, v, v, v, v, v, v, v);
}

struct Money {
  nusk::i64 cents;

  nusk::fmt::Result display(nusk::fmt::Formatter& f) const {
    nusk::i64 whole = cents / 100;
    nusk::i64 rest = cents < 0 ? -(cents % 100) : cents % 100;
    return nusk::fmt::write(f, "{}.{:02}"_f, whole, rest);
  }
  nusk::fmt::Result debug(nusk::fmt::Formatter& f) const {
    return f.debug_struct("Money").field("cents", cents).finish();
  }
};

// Text for any sink, given a String here: the sink reference's calls go
// through its table.
void render(nusk::String& out, const Money& m, char32_t currency) {
  nusk::fmt::WriteRef sink(out);
  (void)sink.write_str(" price: ");
  (void)sink.write_char(currency);
  nusk::fmt::Formatter f(sink);
  (void)m.display(f);
}

}  // namespace

int main(int argc, char**) {
  nusk::usize total = 0;
  for (long long v = -argc; v < argc * 1000; v += 7) total += nusk::fmt::format("[{:>5}]"_f, nusk::i64(v)).len();
  total += padded(argc).len();
  total += row(argc).len() + row(static_cast<unsigned>(argc)).len() + row(static_cast<nusk::i8>(argc)).len();
  total += row(static_cast<nusk::u16>(argc)).len() + row(static_cast<nusk::i16>(-argc)).len();
  total += row(static_cast<nusk::u64>(argc) << 40).len() + row(static_cast<nusk::i128>(argc) * -3).len();
  total += row(static_cast<nusk::u128>(argc) << 100).len() + row(static_cast<nusk::usize>(argc)).len();

  Money price{argc * 1999};
  nusk::String text = nusk::format("{} {:?} {:>12} {:#?}"_f, price, price, price, price);
  text += nusk::format("{:p} {} {:?} {:5}|{:?} {:.3}"_f, static_cast<const void*>(&text), argc > 1, 'c', U'x',
                       nusk::str("tab\t"), nusk::str("truncated"));
  render(text, price, U'\u20ac');
  render(text, price, char32_t(0xD800));
  total += text.len();
  nusk::println("{} {}"_f, total, text);
  return total == 0 ? 1 : 0;
}
