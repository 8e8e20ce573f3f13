/*
 * Checks the mapping from system error numbers to error kinds and message texts, and the functions
 * that read and set errno. Expected texts come from the C library itself, while the kinds are
 * listed in a table.
 */
#include "nusk/sys/unix/os.hpp"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "nusk/sys/unix/decode_error_kind.hpp"

using nusk::io::ErrorKind;
using nusk::sys::unix::decode_error_kind;

TEST(DecodeErrorKind, NamedNumbersAndEverythingElse) {
  struct Case {
    int code;
    ErrorKind kind;
  };
  // The plain numbers are Linux's values. EWOULDBLOCK equals 11 there, so both rows must agree.
  const Case cases[] = {
      {1, ErrorKind::PermissionDenied},   {2, ErrorKind::NotFound},
      {4, ErrorKind::Interrupted},        {11, ErrorKind::WouldBlock},
      {EWOULDBLOCK, ErrorKind::WouldBlock}, {13, ErrorKind::PermissionDenied},
      {17, ErrorKind::AlreadyExists},     {22, ErrorKind::InvalidInput},
      {32, ErrorKind::BrokenPipe},        {98, ErrorKind::AddrInUse},
      {99, ErrorKind::AddrNotAvailable},  {103, ErrorKind::ConnectionAborted},
      {104, ErrorKind::ConnectionReset},  {107, ErrorKind::NotConnected},
      {110, ErrorKind::TimedOut},         {111, ErrorKind::ConnectionRefused},
      // Neighbours of named numbers and the impossible ones.
      {0, ErrorKind::Other},              {-1, ErrorKind::Other},
      {-2, ErrorKind::Other},             {3, ErrorKind::Other},
      {105, ErrorKind::Other},            {112, ErrorKind::Other},
      {ENOSPC, ErrorKind::Other},         {1 << 30, ErrorKind::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(decode_error_kind(c.code), c.kind);
  }
  // No number yields the categories of the library's own checks.
  for (int code = -5; code < 200; ++code) {
    ErrorKind k = decode_error_kind(code);
    EXPECT_NE(k, ErrorKind::InvalidData);
    EXPECT_NE(k, ErrorKind::WriteZero);
    EXPECT_NE(k, ErrorKind::UnexpectedEof);
  }
}

TEST(ErrorString, MatchesTheCLibrary) {
  // Mixes named numbers with unassigned and negative ones, for which the C library still produces
  // a text.
  for (int code : {0, 1, 2, 11, 22, 28, 111, 133, 134, 5000, -1, -70000}) {
    SCOPED_TRACE(code);
    char buf[128];
    // This is the GNU form of strerror_r: it returns the text, which need not lie in `buf`, so the
    // returned pointer has to be used.
    std::string want = ::strerror_r(code, buf, sizeof buf);
    pilv::String got = nusk::sys::unix::os::error_string(code);
    EXPECT_EQ(std::string(got.as_str().data(), got.len()), want);
    // Exactly as long as the text: nothing of the 128-byte buffer is kept.
    EXPECT_EQ(got.capacity(), got.len());
  }
}

TEST(Errno, ReadsAndSetsTheThreadsValue) {
  errno = EPIPE;
  EXPECT_EQ(nusk::sys::unix::os::errno_(), EPIPE);
  // EACCES differs from the EPIPE set above, so the next check cannot pass on the old value.
  nusk::sys::unix::os::set_errno(EACCES);
  EXPECT_EQ(errno, EACCES);
  errno = 0;
}
