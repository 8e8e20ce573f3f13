/*
 * Exercises the owning descriptor wrapper on real pipes and a temporary file: plain, vectored and
 * positional transfers, descriptor flags, duplication and the hand-over of ownership. Many
 * expected values rest on kernel behaviour, such as a pipe reporting end of input once its write
 * end is closed, so the order of writes, closes and reads matters.
 */
#include "nusk/sys/unix/fd.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "temp_dir.hpp"

using nusk::io::IoSlice;
using nusk::io::IoSliceMut;
using nusk::sys::unix::fd::FileDesc;
using vesh::u8;

namespace {

class FileDescTest : public test_support::FsTest {
 protected:
  // The two ends of a new pipe, owned.
  std::pair<FileDesc, FileDesc> pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
    return {FileDesc(fds[0]), FileDesc(fds[1])};
  }
};

vesh::Slice<const u8> bytes(const char* s) { return vesh::str(s).as_bytes(); }

}  // namespace

TEST_F(FileDescTest, TransfersAndVectoredTransfers) {
  auto [r, w] = pipe();
  EXPECT_EQ(w.write(bytes("abc")).unwrap(), 3u);
  // The empty slice in the middle must not end the transfer: 2 + 0 + 1 bytes are written.
  IoSlice parts[] = {IoSlice(bytes("de")), IoSlice(bytes("")), IoSlice(bytes("f"))};
  EXPECT_EQ(w.write_vectored(parts).unwrap(), 3u);

  u8 first[2];
  u8 second[10];
  IoSliceMut into[] = {IoSliceMut(first), IoSliceMut(second)};
  // The pipe holds "abc" and "def" by now; two bytes fill the first buffer and the other four go
  // into the second.
  EXPECT_EQ(r.read_vectored(into).unwrap(), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first), 2) + std::string(reinterpret_cast<char*>(second), 4),
            "abcdef");

  w.write(bytes("tail")).unwrap();
  { FileDesc closing = std::move(w); }  // closing the write end ends the input
  pilv::Vec<u8> rest;
  // Existing content shows that read_to_end appends and counts only the new bytes: it returns 4
  // while the vector holds 5.
  rest.extend_from_slice(bytes(">"));
  EXPECT_EQ(r.read_to_end(rest).unwrap(), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rest.as_ptr()), rest.len()), ">tail");
  EXPECT_EQ(r.read(second).unwrap(), 0u);
}

TEST_F(FileDescTest, PositionalTransfers) {
  int raw = ::open(dir.join("f").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  FileDesc f(raw);
  // Writing at offset 3 of an empty file leaves three zero bytes in front, so the file is 8 bytes
  // long.
  EXPECT_EQ(f.write_at(bytes("hello"), 3).unwrap(), 5u);
  u8 buf[8] = {};
  EXPECT_EQ(f.read_at(buf, 0).unwrap(), 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), std::string("\0\0\0hello", 8));
  EXPECT_EQ(f.read_at(buf, 100).unwrap(), 0u);
  // Positional transfers leave the file offset alone, so it is still 0.
  EXPECT_EQ(::lseek(raw, 0, SEEK_CUR), 0);
}

TEST_F(FileDescTest, CloseOnExecNonBlockingAndDuplicates) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);  // without the flag, to see it set
  FileDesc r(fds[0]);
  FileDesc w(fds[1]);
  EXPECT_FALSE(r.get_cloexec().unwrap());
  r.set_cloexec().unwrap();
  EXPECT_TRUE(r.get_cloexec().unwrap());
  // Setting the flag again must keep it set, not toggle it.
  r.set_cloexec().unwrap();
  EXPECT_TRUE(r.get_cloexec().unwrap());

  r.set_nonblocking(true).unwrap();
  u8 buf[1];
  // The pipe is empty but its write end is open, so a blocking read would hang here.
  EXPECT_EQ(r.read(buf).unwrap_err().kind(), nusk::io::ErrorKind::WouldBlock);
  r.set_nonblocking(false).unwrap();
  EXPECT_EQ(::fcntl(r.raw(), F_GETFL) & O_NONBLOCK, 0);

  // The lowest free number, close-on-exec even though w is not.
  FileDesc dup = w.duplicate().unwrap();
  EXPECT_TRUE(dup.get_cloexec().unwrap());
  EXPECT_FALSE(w.get_cloexec().unwrap());
  // dup() returns the lowest free number. If 7 was free before, `dup` took it and the probe gets a
  // higher one.
  int probe = ::dup(0);
  ::close(probe);
  EXPECT_LT(dup.raw(), probe);
  dup.write(bytes("x")).unwrap();
  // The byte written through the duplicate arrives, so both descriptors refer to the same pipe.
  EXPECT_EQ(r.read(buf).unwrap(), 1u);

  EXPECT_EQ(FileDesc(-1).read(buf).unwrap_err().raw_os_error(), vesh::Some(EBADF));
}

TEST_F(FileDescTest, IntoRawGivesTheDescriptorUp) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  // The temporary dies at the end of this statement and must not close the descriptor it gave up.
  int raw = FileDesc(fds[0]).into_raw();
  EXPECT_NE(::fcntl(raw, F_GETFD), -1);  // still open
  ::close(raw);
  FileDesc moved(fds[1]);
  FileDesc target(std::move(moved));
  // The source is left with -1, so only `target` still owns the descriptor.
  EXPECT_EQ(moved.raw(), -1);
  EXPECT_EQ(target.raw(), fds[1]);
}
