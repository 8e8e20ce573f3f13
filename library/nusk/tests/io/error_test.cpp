/*
 * Checks the I/O error type in its three forms: a bare kind, an operating system code, and a kind
 * with a boxed object. The tests render each form for display and debug output, then follow the
 * boxed object through moves, extraction and downcasts. Only the boxed form has an object to hand
 * out, and it passes description, source and format options on to that object. Two local error
 * types support this: one counts its destructions, the other holds a nested error as its source.
 */
#include "nusk/io/error.hpp"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "nusk/error.hpp"
#include "panic_regex.hpp"
#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;
using nusk::error::BoxError;
using nusk::error::ErrorRef;
using nusk::error::StringError;
using nusk::io::Error;
using nusk::io::ErrorKind;
using test_support::StringSink;

namespace {

// Formatting must succeed; if it does not, the test is marked failed but still gets the text
// collected so far.
template <vesh::fmt::FixedString S, class... Args>
std::string render(const vesh::fmt::FormatString<S>& fs, const Args&... args) {
  StringSink sink;
  EXPECT_TRUE(vesh::fmt::write(sink, fs, args...).is_ok());
  return sink.text;
}

// Uses the returned pointer, not `buf`, because the GNU strerror_r may return a static string and
// leave the buffer untouched. The text is copied into the std::string before `buf` goes away.
std::string glibc_message(int code) {
  char buf[128];
  return ::strerror_r(code, buf, sizeof buf);
}

// An error object that counts its destructions and names a source.
struct Counted {
  // Counter owned by the test, which must outlive this object; null once the object has been moved
  // from.
  int* drops;
  vesh::str description() const { return "counted"; }
  // `pad` honours width and precision, which lets a test see whether the options reach the object.
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad("counted error"); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("Counted"); }
  ~Counted() {
    if (drops != nullptr) ++*drops;
  }
  Counted(int* d) : drops(d) {}
  // Takes the counter away from the source, so however often the object is moved, only its last
  // holder adds to the count. Declaring this also rules out copies, which would count twice.
  Counted(Counted&& o) noexcept : drops(std::exchange(o.drops, nullptr)) {}
};

// Defines `source` but no `cause`, a difference that the delegation test depends on.
struct Wrapper {
  Error inner;
  vesh::str description() const { return "wrapper"; }
  // The reference points into this object and is valid only as long as it lives.
  vesh::Option<ErrorRef> source() const { return ErrorRef(inner); }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.write_str("wrapped"); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.debug_tuple("Wrapper").field(inner).finish(); }
};

}  // namespace

TEST(IoError, IsTwoWordsAndMoveOnly) {
  // Two pointers' worth, 16 bytes on a 64-bit target; adding a field to the error would break
  // this.
  static_assert(sizeof(Error) == 2 * sizeof(void*));
  static_assert(!std::is_copy_constructible_v<Error>);
  static_assert(std::is_move_constructible_v<Error> && std::is_move_assignable_v<Error>);
  static_assert(sizeof(BoxError) == 2 * sizeof(void*));
}

TEST(IoError, KindsKeepTheirOrderNamesAndTexts) {
  struct Case {
    ErrorKind kind;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {ErrorKind::NotFound, "NotFound", "entity not found"},
      {ErrorKind::PermissionDenied, "PermissionDenied", "permission denied"},
      {ErrorKind::ConnectionRefused, "ConnectionRefused", "connection refused"},
      {ErrorKind::ConnectionReset, "ConnectionReset", "connection reset"},
      {ErrorKind::ConnectionAborted, "ConnectionAborted", "connection aborted"},
      {ErrorKind::NotConnected, "NotConnected", "not connected"},
      {ErrorKind::AddrInUse, "AddrInUse", "address in use"},
      {ErrorKind::AddrNotAvailable, "AddrNotAvailable", "address not available"},
      {ErrorKind::BrokenPipe, "BrokenPipe", "broken pipe"},
      {ErrorKind::AlreadyExists, "AlreadyExists", "entity already exists"},
      {ErrorKind::WouldBlock, "WouldBlock", "operation would block"},
      {ErrorKind::InvalidInput, "InvalidInput", "invalid input parameter"},
      {ErrorKind::InvalidData, "InvalidData", "invalid data"},
      {ErrorKind::TimedOut, "TimedOut", "timed out"},
      {ErrorKind::WriteZero, "WriteZero", "write zero"},
      {ErrorKind::Interrupted, "Interrupted", "operation interrupted"},
      {ErrorKind::Other, "Other", "other os error"},
      {ErrorKind::UnexpectedEof, "UnexpectedEof", "unexpected end of file"},
  };
  // Makes a newly added kind fail here until it gets a row.
  ASSERT_EQ(std::size(cases), nusk::io::ERROR_KIND_COUNT);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Rows must stand in declaration order, as each kind's numeric value is compared with its row
    // index.
    EXPECT_EQ(static_cast<std::size_t>(c.kind), i);
    EXPECT_EQ(render("{:?}"_f, c.kind), c.name);
    EXPECT_EQ(std::string(nusk::io::as_str(c.kind).data(), nusk::io::as_str(c.kind).len()), c.text);
    // A bare category displays its text and debug-prints in the Kind tuple.
    Error e(c.kind);
    EXPECT_EQ(render("{}"_f, e), c.text);
    EXPECT_EQ(render("{:?}"_f, e), std::string("Kind(") + c.name + ")");
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_TRUE(e.raw_os_error().is_none());
    EXPECT_TRUE(e.get_ref().is_none());
    EXPECT_EQ(e.description(), nusk::io::as_str(c.kind));
  }
}

TEST(IoError, OsFormsShowTheSystemMessage) {
  struct Case {
    int code;
    ErrorKind kind;
    const char* kind_name;
  };
  // 2, 13 and 28 are ENOENT, EACCES and ENOSPC on Linux; the last has no kind of its own and falls
  // under Other. Codes that name no Linux error, such as 0, -1 and 5000, also become Other but
  // keep their number.
  const Case cases[] = {
      {2, ErrorKind::NotFound, "NotFound"},
      {13, ErrorKind::PermissionDenied, "PermissionDenied"},
      {28, ErrorKind::Other, "Other"},
      {0, ErrorKind::Other, "Other"},
      {-1, ErrorKind::Other, "Other"},
      {5000, ErrorKind::Other, "Other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Error e = Error::from_raw_os_error(c.code);
    ASSERT_TRUE(e.raw_os_error().is_some());
    EXPECT_EQ(*e.raw_os_error(), c.code);
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_TRUE(e.get_ref().is_none());
    EXPECT_TRUE(e.source().is_none());
    EXPECT_EQ(e.description(), nusk::io::as_str(c.kind));
    // Asks the C library for the expected text, so unknown codes need no wording fixed here.
    std::string message = glibc_message(c.code);
    EXPECT_EQ(render("{}"_f, e), message + " (os error " + std::to_string(c.code) + ")");
    EXPECT_EQ(render("{:?}"_f, e), "Os { code: " + std::to_string(c.code) + ", kind: " + c.kind_name +
                                       ", message: \"" + message + "\" }");
  }
  EXPECT_EQ(render("{:#?}"_f, Error::from_raw_os_error(2)),
            "Os {\n    code: 2,\n    kind: NotFound,\n    message: \"No such file or directory\",\n}");
}

TEST(IoError, LastOsErrorReadsErrnoAtTheCall) {
  errno = EEXIST;
  Error e = Error::last_os_error();
  // Changed after the capture, to prove that the code was stored and is not read from errno later.
  errno = 0;
  EXPECT_EQ(*e.raw_os_error(), EEXIST);
  EXPECT_EQ(e.kind(), ErrorKind::AlreadyExists);
}

TEST(IoError, CustomFormCarriesAMessage) {
  Error e(ErrorKind::Other, "x");
  EXPECT_EQ(e.kind(), ErrorKind::Other);
  EXPECT_TRUE(e.raw_os_error().is_none());
  EXPECT_EQ(render("{}"_f, e), "x");
  EXPECT_EQ(render("{:?}"_f, e), "Custom { kind: Other, error: \"x\" }");
  EXPECT_EQ(render("{:#?}"_f, e), "Custom {\n    kind: Other,\n    error: \"x\",\n}");
  EXPECT_EQ(e.description(), vesh::str("x"));
  ASSERT_TRUE(e.get_ref().is_some());
  // A plain message is boxed as a StringError, so it can be reached like any other error object.
  EXPECT_TRUE(e.get_ref()->is<StringError>());

  // An owned string is taken over; a message with quotes is escaped.
  Error owned(ErrorKind::InvalidData, pilv::String("say \"hi\"\n"));
  EXPECT_EQ(render("{:?}"_f, owned), "Custom { kind: InvalidData, error: \"say \\\"hi\\\"\\n\" }");

  // Consumes the error and gives up its box; the bare and system forms below have none to give.
  vesh::Option<BoxError> inner = std::move(e).into_inner();
  ASSERT_TRUE(inner.is_some());
  ASSERT_TRUE(inner->downcast_ref<StringError>().is_some());
  EXPECT_EQ(inner->downcast_ref<StringError>()->message(), "x");
  EXPECT_TRUE(std::move(Error::from_raw_os_error(2)).into_inner().is_none());
  EXPECT_TRUE(std::move(Error(ErrorKind::WriteZero)).into_inner().is_none());
}

TEST(IoError, WidthReachesOnlyTheCustomForm) {
  // Width 20 would pad this 10-character text, but the bare form ignores it; the system form
  // likewise ignores fill, alignment and precision.
  EXPECT_EQ(render("{:>20}"_f, Error(ErrorKind::WriteZero)), "write zero");
  EXPECT_EQ(render("{:*^40.3}"_f, Error::from_raw_os_error(2)), glibc_message(2) + " (os error 2)");
  // The boxed message does get the options: "x" is padded with four spaces to 5, and precision 2
  // cuts "abc" to "ab".
  EXPECT_EQ(render("{:>5}"_f, Error(ErrorKind::Other, "x")), "    x");
  EXPECT_EQ(render("{:.2}"_f, Error(ErrorKind::Other, "abc")), "ab");
}

TEST(IoError, SinkFailuresComeBackFromEveryForm) {
  Error forms[] = {Error::from_raw_os_error(2), Error(ErrorKind::NotFound), Error(ErrorKind::Other, "message")};
  for (const Error& e : forms) {
    // The shortest text here, "message", has 7 characters, more than either budget, so each write
    // has to fail. With 3 the failure can come partway through the output, not just at its start.
    for (std::size_t budget : {0, 3}) {
      SCOPED_TRACE(render("{:?} with budget {}"_f, e, budget));
      test_support::FailingSink display_sink{budget, {}};
      EXPECT_TRUE(vesh::fmt::write(display_sink, "{}"_f, e).is_err());
      test_support::FailingSink debug_sink{budget, {}};
      EXPECT_TRUE(vesh::fmt::write(debug_sink, "{:?}"_f, e).is_err());
    }
  }
}

TEST(IoError, CustomObjectIsDroppedOnceWhereverItEnds) {
  int drops = 0;
  {
    Error e(ErrorKind::BrokenPipe, Counted(&drops));
    // "counted error" has 13 characters, so width 15 adds two spaces.
    EXPECT_EQ(render("{:>15}"_f, e), "  counted error");
    EXPECT_EQ(render("{:?}"_f, e), "Custom { kind: BrokenPipe, error: Counted }");
    Error moved = std::move(e);
    // Reading the moved-from error is intended: it must still be usable, and it reports Other.
    EXPECT_EQ(e.kind(), ErrorKind::Other);
    EXPECT_EQ(moved.kind(), ErrorKind::BrokenPipe);
    // Assigning over the error destroys the object it held, which brings the count to 1.
    moved = Error(ErrorKind::NotFound);
    EXPECT_EQ(drops, 1);
  }
  // Neither error held the object any more at the end of the scope, so nothing is added.
  EXPECT_EQ(drops, 1);

  {
    Error e(ErrorKind::Other, Counted(&drops));
    // Ownership goes from the error to the box and then to the typed result without a destruction;
    // the count reaches 2 only when the scope ends.
    vesh::Option<BoxError> inner = std::move(e).into_inner();
    EXPECT_EQ(drops, 1);
    ASSERT_TRUE(inner.is_some());
    auto typed = std::move(*inner).downcast<Counted>();
    ASSERT_TRUE(typed.is_ok());
    EXPECT_EQ(drops, 1);
  }
  EXPECT_EQ(drops, 2);

  // A failed downcast hands the same box back.
  BoxError b = Counted(&drops);
  auto wrong = std::move(b).downcast<StringError>();
  ASSERT_TRUE(wrong.is_err());
  EXPECT_TRUE(wrong.unwrap_err().is<Counted>());
  // The object is still alive inside the returned box, so the failed downcast must not have
  // counted.
  EXPECT_EQ(drops, 2);
}

TEST(IoError, GetMutReachesTheObject) {
  Error e(ErrorKind::Other, Wrapper{Error(ErrorKind::NotFound)});
  ASSERT_TRUE(e.get_mut().is_some());
  // Refers to the object inside `e`, so the assignment below changes what `e` prints.
  vesh::Option<Wrapper&> w = e.get_mut()->downcast_mut<Wrapper>();
  ASSERT_TRUE(w.is_some());
  w->inner = Error::from_raw_os_error(13);
  // Finding the text exactly at the prefix's length shows that it follows directly, without
  // spelling out the system message.
  EXPECT_EQ(render("{:?}"_f, e).find("Wrapper(Os { code: 13"), std::string("Custom { kind: Other, error: ").size());
  EXPECT_TRUE(e.get_mut()->downcast_mut<StringError>().is_none());
  EXPECT_TRUE(Error(ErrorKind::Other).get_mut().is_none());
}

TEST(IoError, InterfaceDelegatesToTheCustomObject) {
  Error e(ErrorKind::Other, Wrapper{Error(ErrorKind::Other, "root cause")});
  EXPECT_EQ(e.description(), vesh::str("wrapper"));
  // Comes from the Wrapper's own `source`, so it refers to the nested error held inside `e`.
  vesh::Option<ErrorRef> source = e.source();
  ASSERT_TRUE(source.is_some());
  EXPECT_TRUE(source->is<Error>());
  EXPECT_EQ(render("{}"_f, *source), "root cause");
  // The second level answers through its own table.
  ASSERT_TRUE(source->source().is_none());
  // `cause` is not derived from `source`: an object without it has none.
  EXPECT_TRUE(e.cause().is_none());
  EXPECT_TRUE(Error(ErrorKind::Other, "x").source().is_none());
}

TEST(IoError, ResultUnwrapShowsTheDebugForm) {
  nusk::io::Result<int> ok = vesh::Ok(3);
  EXPECT_EQ(std::move(ok).unwrap(), 3);
  // A bare kind is enough here; it is converted to a full error inside the result.
  nusk::io::Result<void> simple = vesh::Err(ErrorKind::TimedOut);
  EXPECT_EQ(simple.unwrap_err().kind(), ErrorKind::TimedOut);
}

TEST(IoErrorDeathTest, UnwrapPanicsWithTheDebugForm) {
  // The statement runs in a child process, so the panic ends only that process, and its stderr is
  // matched against the pattern.
  EXPECT_DEATH(
      {
        nusk::io::Result<void> r = vesh::Err(Error(ErrorKind::InvalidInput, "bad flag"));
        r.unwrap();
      },
      test_support::literal_regex(
          "panicked at 'called `Result::unwrap()` on an `Err` value: Custom { kind: InvalidInput, error: \"bad "
          "flag\" }'"));
}
