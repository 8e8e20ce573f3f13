/*
 * Checks how C-style return values, where -1 means failure and errno holds the reason, turn into
 * results. `cvt` is tried on int and isize values, and `cvt_r` on a scripted callable and then on
 * a real close().
 */
#include "nusk/sys/unix/cvt.hpp"

#include <gtest/gtest.h>
#include <limits.h>

using nusk::io::ErrorKind;
using nusk::sys::unix::cvt;
using nusk::sys::unix::cvt_r;

TEST(Cvt, OnlyMinusOneIsAnError) {
  for (int v : {0, 1, -2, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(v);
    auto r = cvt(v);
    ASSERT_TRUE(r.is_ok());
    EXPECT_EQ(r.value_unchecked(), v);
  }
  // Cut down to 32 bits, LONG_MAX would become -1 and pass for a failure, and 1 << 40 would become
  // 0.
  for (vesh::isize v : {vesh::isize{-2}, vesh::isize{LONG_MAX}, vesh::isize{1} << 40}) {
    SCOPED_TRACE(v);
    auto r = cvt(v);
    ASSERT_TRUE(r.is_ok());
    EXPECT_EQ(r.value_unchecked(), v);
  }
  errno = ENOENT;
  auto r32 = cvt(-1);
  errno = EBADF;
  auto r64 = cvt(vesh::isize{-1});
  // Cleared before the checks, so each error must have captured its number when `cvt` ran.
  errno = 0;
  ASSERT_TRUE(r32.is_err());
  ASSERT_TRUE(r64.is_err());
  EXPECT_EQ(*r32.error_unchecked().raw_os_error(), ENOENT);
  EXPECT_EQ(*r64.error_unchecked().raw_os_error(), EBADF);
}

// Fails with the listed error numbers in turn, then returns `value`.
struct Scripted {
  // Copying an initializer_list does not copy its elements, so the test's table has to outlive
  // this object.
  std::initializer_list<int> failures;
  long value;
  int calls = 0;

  long operator()() {
    if (calls < int(failures.size())) {
      // `calls` is both the index into the list and the count of calls. With {EINTR, ECONNREFUSED}
      // the second call fails with ECONNREFUSED and leaves it at 2.
      errno = failures.begin()[calls++];
      return -1;
    }
    ++calls;
    return value;
  }
};

TEST(CvtR, RetriesOnlyInterruptions) {
  struct Case {
    const char* name;
    std::initializer_list<int> failures;
    bool ok;
    int calls;
    ErrorKind kind;
  };
  // A success takes one call more than its failures, so seven interruptions give 8. `kind` is read
  // only for rows that fail; the others carry a filler.
  const Case cases[] = {
      {"succeeds at once", {}, true, 1, ErrorKind::Other},
      {"interrupted twice", {EINTR, EINTR}, true, 3, ErrorKind::Other},
      {"interrupted many times", {EINTR, EINTR, EINTR, EINTR, EINTR, EINTR, EINTR}, true, 8, ErrorKind::Other},
      {"would block", {EAGAIN}, false, 1, ErrorKind::WouldBlock},
      {"interrupted, then refused", {EINTR, ECONNREFUSED}, false, 2, ErrorKind::ConnectionRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scripted op{c.failures, 42};
    auto r = cvt_r(op);
    EXPECT_EQ(op.calls, c.calls);
    ASSERT_EQ(r.is_ok(), c.ok);
    if (c.ok)
      EXPECT_EQ(r.value_unchecked(), 42);
    else
      EXPECT_EQ(r.error_unchecked().kind(), c.kind);
  }
  errno = 0;
}

TEST(CvtR, RunsARealCall) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  auto r = cvt_r([&] { return ::close(fds[0]); });
  EXPECT_TRUE(r.is_ok());
  ::close(fds[1]);
  // The descriptor is already closed and nothing was opened since, so this fails with EBADF, which
  // is not retried.
  auto closed = cvt_r([&] { return ::close(fds[0]); });
  ASSERT_TRUE(closed.is_err());
  EXPECT_EQ(*closed.error_unchecked().raw_os_error(), EBADF);
}
