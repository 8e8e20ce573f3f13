// The frame printer's layout in both styles, file names under the current
// directory, and how symbol names are shown.
#include <gtest/gtest.h>

#include <string>

#include "nusk/backtrace_vn/print.hpp"
#include "nusk/backtrace_vn/symbolize.hpp"
#include "nusk/sys_common/backtrace/printer.hpp"
#include "render.hpp"

namespace {

using namespace vesh::literals;
using nusk::backtrace_vn::BacktraceFmt;
using nusk::backtrace_vn::BytesOrWideString;
using nusk::backtrace_vn::PrintFmt;
using nusk::backtrace_vn::symbolize::SymbolName;

// The length comes from strlen, so the slice stops before the first NUL, and it borrows `s`
// without copying. Bytes that are not UTF-8, such as \xff, pass through unchanged.
vesh::Slice<const vesh::u8> bytes(const char* s) {
  return vesh::Slice<const vesh::u8>(reinterpret_cast<const vesh::u8*>(s), std::strlen(s));
}

// Runs `body` with a formatter and gives what it wrote.
template <class F>
std::string written(F body) {
  // The adapter gives the callable the `display` member that a "{}" placeholder needs. It holds a
  // pointer so that the const `display` can also call a body whose call operator is not const. The
  // pointee is the parameter of `written`, which lives until the rendering is done.
  struct Run {
    F* body;
    vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return (*body)(f); }
  };
  return test_support::render("{}"_f, Run{&body});
}

// The path is written as it is, so the layout tests do not depend on the shortening that
// `output_filename` does. The unwrap panics on bytes that are not UTF-8, so a test using this
// callback must pass text paths.
vesh::fmt::Result plain_path(void*, vesh::fmt::Formatter& f, BytesOrWideString file) {
  return f.write_str(vesh::str_::from_utf8(file.as_bytes()).unwrap());
}

TEST(BacktraceFmt, NumbersFramesAndIndentsFurtherSymbols) {
  // In the full style the address is right-aligned in 18 columns: 0x1234 gets 12 spaces of padding
  // and 0x0 gets 15. The number prefix takes 6 columns, and the address with " - " adds 21, so a
  // further symbol is indented by 6 in the short style and by 27 in the full one.
  void* ip = reinterpret_cast<void*>(0x1234);
  const BytesOrWideString file = BytesOrWideString::bytes(bytes("/src/a.cpp"));
  struct Case {
    PrintFmt format;
    const char* expected;
  } cases[] = {
      {PrintFmt::Short,
       "   0: inner\n"
       "             at /src/a.cpp:3\n"
       "      outer\n"
       "   1: <unknown>\n"
       "   3: lone\n"},
      {PrintFmt::Full,
       "   0:             0x1234 - inner\n"
       "                               at /src/a.cpp:3\n"
       "                           outer\n"
       "   1:             0x1234 - <unknown>\n"
       "   2:                0x0 - <unknown>\n"
       "   3:             0x1234 - lone\n"},
  };
  for (const Case& c : cases) {
    const std::string out = written([&](vesh::fmt::Formatter& f) -> vesh::fmt::Result {
      BacktraceFmt bt(f, c.format, nullptr, &plain_path);
      {
        // Both symbols go through one frame object, as for an inlined call, so the second is
        // indented and gets no number. The block ends this frame before the next one is opened.
        auto frame = bt.frame();
        VORN_TRY(frame.print_raw(ip, SymbolName(bytes("inner")), file, 3u));
        // A file without a line shows no "at" line.
        VORN_TRY(frame.print_raw(ip, SymbolName(bytes("outer")), file, vesh::None));
      }
      VORN_TRY(bt.frame().print_raw(ip, vesh::None, vesh::None, vesh::None));
      // In the short style a frame at address 0 prints nothing, but still
      // takes its number.
      VORN_TRY(bt.frame().print_raw(nullptr, vesh::None, vesh::None, vesh::None));
      VORN_TRY(bt.frame().print_raw(ip, SymbolName(bytes("lone")), vesh::None, vesh::None));
      // Numbers count frames, not printed symbols: five print_raw calls on four frames leave 4 as
      // the next number, in both styles.
      EXPECT_EQ(bt.next_frame_number(), 4u);
      return bt.finish();
    });
    EXPECT_EQ(out, c.expected);
  }
}

TEST(BacktraceFmt, ShortStyleDropsTheHashFullStyleKeepsIt) {
  // The 17 in the mangled name counts the "h" and its 16 hex digits. That last component is the
  // hash the short style leaves out.
  const SymbolName name(bytes("_ZN4core3fmt5write17h0123456789abcdefE"));
  for (PrintFmt format : {PrintFmt::Short, PrintFmt::Full}) {
    const std::string out = written([&](vesh::fmt::Formatter& f) {
      BacktraceFmt bt(f, format, nullptr, &plain_path);
      return bt.frame().print_raw(reinterpret_cast<void*>(1), name, vesh::None, vesh::None);
    });
    // The number and address columns are cut off before comparing. In the short style the name
    // starts after the first ": ", at column 6. The full style has the address after that, so the
    // search there is for "- ".
    EXPECT_EQ(out.substr(out.find(format == PrintFmt::Short ? ": " : "- ") + 2),
              format == PrintFmt::Short ? "core::fmt::write\n" : "core::fmt::write::h0123456789abcdef\n");
  }
}

TEST(OutputFilename, ShortStyleShowsPathsBelowTheCurrentDirectoryFromADot) {
  using nusk::sys_common::backtrace::output_filename;
  struct Case {
    const char* file;
    PrintFmt format;
    const char* cwd;
    const char* expected;
  } cases[] = {
      {"/home/ada/src/main.cpp", PrintFmt::Short, "/home/ada", "./src/main.cpp"},
      {"/home/ada/src/main.cpp", PrintFmt::Full, "/home/ada", "/home/ada/src/main.cpp"},
      // Component-wise: "/home/ad" is no prefix of "/home/ada".
      {"/home/ada/src/main.cpp", PrintFmt::Short, "/home/ad", "/home/ada/src/main.cpp"},
      {"/home/ada/src/main.cpp", PrintFmt::Short, nullptr, "/home/ada/src/main.cpp"},
      {"src/main.cpp", PrintFmt::Short, "/home/ada", "src/main.cpp"},
      // A rest that is not UTF-8 is not shortened, and shows U+FFFD.
      {"/home/ada/\xff.cpp", PrintFmt::Short, "/home/ada", "/home/ada/\xEF\xBF\xBD.cpp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    vesh::Option<nusk::path::Path> cwd;
    // A null `cwd` leaves the option empty, which stands for an unknown current directory. The
    // path is then expected whole even in the short style.
    if (c.cwd != nullptr) cwd = nusk::path::Path(c.cwd);
    const std::string out = written([&](vesh::fmt::Formatter& f) {
      return output_filename(f, BytesOrWideString::bytes(bytes(c.file)), c.format, cwd);
    });
    EXPECT_EQ(out, c.expected);
  }
  // A name in 16-bit units is not converted, even when it is plain ASCII like this one.
  const vesh::u16 units[] = {'a'};
  EXPECT_EQ(written([&](vesh::fmt::Formatter& f) {
              return output_filename(f, BytesOrWideString::wide(units), PrintFmt::Short, vesh::None);
            }),
            "<unknown>");
}

TEST(SymbolName, DemanglesOrShowsTheBytesLossily) {
  // `alternate` is the "{:#}" form, which leaves out the hash. The literals with "cd" are split
  // because a hex escape takes as many digits as follow, and c and d are hex digits.
  struct Case {
    const char* raw;
    const char* shown;
    const char* alternate;
  } cases[] = {
      {"_ZN3foo3bar17h0123456789abcdefE", "foo::bar::h0123456789abcdef", "foo::bar"},
      {"_ZN2ns5twiceEi", "ns::twice(int)", "ns::twice(int)"},
      {"main", "main", "main"},
      {"ab\xff" "cd", "ab\xEF\xBF\xBD" "cd", "ab\xEF\xBF\xBD" "cd"},
      // Cut inside a sequence: one replacement, then the end.
      {"ab\xe2\x82", "ab\xEF\xBF\xBD", "ab\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    const SymbolName name(bytes(c.raw));
    EXPECT_EQ(test_support::render("{}"_f, name), c.shown);
    EXPECT_EQ(test_support::render("{:#}"_f, name), c.alternate);
    // `as_str` gives text only for valid UTF-8. The two invalid rows are recognised by their bytes
    // \xff and \xe2.
    EXPECT_EQ(name.as_str().is_some(), std::string(c.raw).find('\xff') == std::string::npos &&
                                           std::string(c.raw).find('\xe2') == std::string::npos);
  }
}

TEST(Symbolize, ReturnAddressesAreLookedUpInsideTheCallButZeroStaysZero) {
  // A return address points just past its call, possibly into the next line or function, so one is
  // subtracted before the lookup. Null has to be left alone, as subtracting from it would wrap to
  // the highest address.
  EXPECT_EQ(nusk::backtrace_vn::adjust_ip(nullptr), nullptr);
  EXPECT_EQ(nusk::backtrace_vn::adjust_ip(reinterpret_cast<void*>(0x1001)), reinterpret_cast<void*>(0x1000));
  // An address in no loaded object has no symbol.
  int calls = 0;
  // The unsynchronized functions leave locking to the caller, so the guard must live until the
  // lookup has finished.
  auto guard = nusk::sys_common::backtrace::lock();
  nusk::backtrace_vn::resolve_unsynchronized(reinterpret_cast<void*>(0x10),
                                             [&](const nusk::backtrace_vn::symbolize::Symbol&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

}  // namespace
