/*
 * Tests opening, reading, writing, seeking and sizing files against a real temporary directory,
 * along with the calls that handle a whole file at once. Contents are prepared and checked mostly
 * through standard streams, so an error in the library cannot hide itself by being made twice.
 * Flags are read back from the kernel by descriptor. Several tests run as a sequence on one open
 * file, where each expected offset follows from the steps before it.
 */
#include "nusk/fs/file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "nusk/fs/open_options.hpp"
#include "nusk/fs/read_dir.hpp"
#include "nusk/fs/whole_file.hpp"
#include "nusk/io/copy.hpp"
#include "nusk/io/seek_from.hpp"
#include "nusk/num.hpp"
#include "render.hpp"
#include "temp_dir.hpp"

using namespace vesh::literals;
using nusk::fs::File;
using nusk::fs::OpenOptions;
using nusk::io::ErrorKind;
using test_support::render;
using vesh::u8;

namespace {

class FileTest : public test_support::FsTest {
 protected:
  // The stream is a temporary, destroyed at the end of the statement, so the contents are flushed
  // and the file closed before the caller opens it. Existing contents are replaced.
  void put(const std::string& name, const std::string& contents) {
    std::ofstream(dir.join(name), std::ios::binary) << contents;
  }
  // Stream buffer iterators copy raw bytes without skipping white space. A file that cannot be
  // opened gives an empty string, so comparing with "" would not prove that it exists.
  std::string get(const std::string& name) {
    std::ifstream in(dir.join(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

vesh::Slice<const u8> bytes(const char* s) { return vesh::str(s).as_bytes(); }

std::string as_string(const pilv::Vec<u8>& v) {
  return std::string(reinterpret_cast<const char*>(v.as_ptr()), v.len());
}

}  // namespace

TEST_F(FileTest, OptionsGiveTheAccessModeOrEinvalBeforeAnyCall) {
  put("f", "x");
  struct Case {
    const char* name;
    OpenOptions options;
    int access;  // -1: refused with EINVAL
    bool append;
  };
  // Truncating and creating need write access: with read alone they are refused, and so is
  // truncating in append mode. Append brings write access by itself and gives O_WRONLY with or
  // without write(true). Access bits among the custom flags are dropped, so O_RDWR on a reader
  // still yields O_RDONLY.
  const Case cases[] = {
      {"nothing", OpenOptions(), -1, false},
      {"read", OpenOptions().read(true), O_RDONLY, false},
      {"write", OpenOptions().write(true), O_WRONLY, false},
      {"read write", OpenOptions().read(true).write(true), O_RDWR, false},
      {"append", OpenOptions().append(true), O_WRONLY, true},
      {"read append", OpenOptions().read(true).append(true), O_RDWR, true},
      {"write append", OpenOptions().write(true).append(true), O_WRONLY, true},
      {"read truncate", OpenOptions().read(true).truncate(true), -1, false},
      {"read create", OpenOptions().read(true).create(true), -1, false},
      {"read create_new", OpenOptions().read(true).create_new(true), -1, false},
      {"append truncate", OpenOptions().append(true).truncate(true), -1, false},
      {"custom O_RDWR on read", OpenOptions().read(true).custom_flags(O_RDWR), O_RDONLY, false},
      {"custom O_NOFOLLOW", OpenOptions().read(true).custom_flags(O_NOFOLLOW), O_RDONLY, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = c.options.open(dir.join("f"));
    // The marker is -1 because O_RDONLY is 0 on Linux and could not be told from an unset value.
    if (c.access == -1) {
      ASSERT_TRUE(r.is_err());
      EXPECT_EQ(r.unwrap_err().raw_os_error(), vesh::Some(EINVAL));
      EXPECT_EQ(r.unwrap_err().kind(), ErrorKind::InvalidInput);
      continue;
    }
    ASSERT_TRUE(r.is_ok());
    // The access mode is a small field rather than separate bits, so it is masked with O_ACCMODE
    // and compared whole; O_APPEND is one bit and can be tested alone.
    int flags = ::fcntl(r.unwrap().as_raw_fd(), F_GETFL);
    EXPECT_EQ(flags & O_ACCMODE, c.access);
    EXPECT_EQ((flags & O_APPEND) != 0, c.append);
    EXPECT_TRUE(test_support::has_cloexec(r.unwrap().as_raw_fd()));
  }
}

TEST_F(FileTest, CreationFlags) {
  std::string p = dir.join("new");
  // Write access alone does not create, so this also proves that the name is free for create_new
  // below.
  EXPECT_EQ(OpenOptions().write(true).open(p).unwrap_err().kind(), ErrorKind::NotFound);
  ASSERT_TRUE(OpenOptions().write(true).create_new(true).mode(0600).open(p).is_ok());
  struct stat st;
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  // The kernel removes the umask bits from the requested mode. The umask can be read just by
  // setting it, so the lambda sets 0 and puts the old value back at once. It belongs to the whole
  // process: a file made by another thread in between would escape the mask.
  EXPECT_EQ(st.st_mode & 0777, 0600u & ~[] {
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }());
  EXPECT_EQ(OpenOptions().write(true).create_new(true).open(p).unwrap_err().kind(), ErrorKind::AlreadyExists);

  // Append with truncate is refused unless create_new makes a new file,
  // which has nothing to cut.
  std::string q = dir.join("appended");
  File f = OpenOptions().append(true).truncate(true).create_new(true).open(q).unwrap();
  int flags = ::fcntl(f.as_raw_fd(), F_GETFL);
  EXPECT_NE(flags & O_APPEND, 0);
  f.write_all(bytes("one")).unwrap();

  put("t", "long contents");
  // The old contents have 13 bytes and the new ones 3; without truncation the tail of the old text
  // would remain.
  File::create(dir.join("t")).unwrap().write_all(bytes("new")).unwrap();
  EXPECT_EQ(get("t"), "new");
  File log = OpenOptions().append(true).open(dir.join("t")).unwrap();
  log.write_all(bytes("+more")).unwrap();
  EXPECT_EQ(get("t"), "new+more");
}

TEST_F(FileTest, ReadWriteSeekAndPositionalTransfers) {
  put("ten", "0123456789");
  File f = OpenOptions().read(true).write(true).open(dir.join("ten")).unwrap();
  // One before the end of ten bytes is offset 9, so the read into a buffer of four returns a
  // single byte. Reaching the end early is a short count, not an error.
  EXPECT_EQ(f.seek(nusk::io::SeekFrom::End(-1)).unwrap(), 9u);
  u8 one[4];
  EXPECT_EQ(f.read(one).unwrap(), 1u);
  EXPECT_EQ(one[0], '9');
  EXPECT_EQ(f.stream_position().unwrap(), 10u);
  EXPECT_EQ(f.seek(nusk::io::SeekFrom::Start(2)).unwrap(), 2u);
  // Relative to the current position: 2 plus 3 gives 5, the offset that the later checks depend
  // on.
  EXPECT_EQ(f.seek(nusk::io::SeekFrom::Current(3)).unwrap(), 5u);
  // A start offset beyond the signed range reaches the kernel as negative.
  EXPECT_EQ(f.seek(nusk::io::SeekFrom::Start(std::uint64_t{1} << 63)).unwrap_err().raw_os_error(), vesh::Some(EINVAL));

  u8 buf[3];
  // The refused seek left the position at 5. The positional read takes offsets 7, 8 and 9 without
  // using it.
  EXPECT_EQ(f.read_at(buf, 7).unwrap(), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "789");
  EXPECT_EQ(f.write_at(bytes("AB"), 1).unwrap(), 2u);
  EXPECT_EQ(f.stream_position().unwrap(), 5u);  // positional transfers leave it alone
  EXPECT_EQ(get("ten"), "0AB3456789");

  const File& shared = f;  // every operation works through a shared reference
  shared.seek(nusk::io::SeekFrom::Start(0)).unwrap();
  pilv::Vec<u8> all;
  // Reading to the end leaves the position at 10, which is why the formatted "1-2" lands after the
  // last digit and makes the file 13 bytes long.
  EXPECT_EQ(shared.read_to_end(all).unwrap(), 10u);
  EXPECT_EQ(as_string(all), "0AB3456789");
  shared.write_fmt("{}-{}"_f, 1, 2).unwrap();
  EXPECT_EQ(get("ten"), "0AB34567891-2");
  // Twenty bytes are asked of a file of 13, so read_exact has to fail instead of returning a short
  // count.
  u8 exact[20];
  shared.seek(nusk::io::SeekFrom::Start(0)).unwrap();
  EXPECT_EQ(shared.read_exact(exact).unwrap_err().kind(), ErrorKind::UnexpectedEof);
}

TEST_F(FileTest, LengthSyncCloneAndPermissions) {
  File f = File::create(dir.join("len")).unwrap();
  // Resizing grows the empty file and then cuts it, but does not move the position, which is still
  // 0 when the clone writes.
  f.set_len(100).unwrap();
  EXPECT_EQ(f.metadata().unwrap().len(), 100u);
  f.set_len(3).unwrap();
  EXPECT_EQ(f.metadata().unwrap().len(), 3u);
  // 2^63 is one more than a signed 64-bit length can hold, so the conversion fails and the error
  // carries a payload instead of an OS code.
  nusk::io::Error too_big = f.set_len(std::uint64_t{1} << 63).unwrap_err();
  EXPECT_EQ(too_big.kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(render("{}"_f, too_big), "out of range integral type conversion attempted");
  // The payload is the integer-conversion error itself, not a look-alike.
  ASSERT_TRUE(too_big.get_ref().is_some());
  EXPECT_TRUE(too_big.get_ref()->is<nusk::num::TryFromIntError>());
  f.sync_all().unwrap();
  f.sync_data().unwrap();

  File clone = f.try_clone().unwrap();
  EXPECT_NE(clone.as_raw_fd(), f.as_raw_fd());
  EXPECT_TRUE(test_support::has_cloexec(clone.as_raw_fd()));
  // Three bytes written through the clone move the position that f reports from 0 to 3.
  clone.write_all(bytes("xyz")).unwrap();
  EXPECT_EQ(f.stream_position().unwrap(), 3u);  // one open file, one position

  f.set_permissions(nusk::fs::Permissions::from_mode(0640)).unwrap();
  // Changing the mode of an existing file is not subject to the umask, so 0640 can be compared
  // exactly.
  EXPECT_EQ(f.metadata().unwrap().permissions().mode() & 0777, 0640u);
}

TEST_F(FileTest, DebugShowsThePathAndAccessMode) {
  put("d", "");
  File r = File::open(dir.join("d")).unwrap();
  // The descriptor number differs from run to run, so it goes into the expected text at run time.
  std::string fd = std::to_string(r.as_raw_fd());
  EXPECT_EQ(render("{:?}"_f, r), "File { fd: " + fd + ", path: \"" + dir.join("d") + "\", read: true, write: false }");
  File w = OpenOptions().write(true).open(dir.join("d")).unwrap();
  EXPECT_NE(render("{:?}"_f, w).find("read: false, write: true }"), std::string::npos);
  File rw = OpenOptions().read(true).write(true).open(dir.join("d")).unwrap();
  EXPECT_NE(render("{:?}"_f, rw).find("read: true, write: true }"), std::string::npos);

  // The mode prints in decimal: octal 0600 is 6 * 64 = 384.
  EXPECT_EQ(render("{:?}"_f, OpenOptions().read(true).mode(0600)),
            "OpenOptions(OpenOptions { read: true, write: false, append: false, truncate: false, create: false, "
            "create_new: false, custom_flags: 0, mode: 384 })");
  EXPECT_EQ(render("{:?}"_f, nusk::sys::unix::fd::FileDesc(-1)), "FileDesc { fd: -1 }");
}

TEST_F(FileTest, WholeFileReadAndWrite) {
  std::string p = dir.join("whole");
  nusk::fs::write(p, "hello\n").unwrap();
  EXPECT_EQ(get("whole"), "hello\n");
  EXPECT_EQ(as_string(nusk::fs::read(p).unwrap()), "hello\n");
  EXPECT_EQ(nusk::fs::read_to_string(p).unwrap(), "hello\n");
  nusk::fs::write(p, std::string("replaced")).unwrap();
  EXPECT_EQ(get("whole"), "replaced");
  // A std::string holds bytes: what is not UTF-8 is written as it is.
  nusk::fs::write(p, std::string("raw\xFF")).unwrap();
  // Four bytes replace the eight of "replaced", so equality also shows that write cuts the old
  // contents.
  EXPECT_EQ(get("whole"), "raw\xFF");

  // The size hint is the length plus one: the read that finds the end needs no growth.
  std::string big(100000, 'z');
  nusk::fs::write(p, big).unwrap();
  pilv::Vec<u8> read_back = nusk::fs::read(p).unwrap();
  EXPECT_EQ(read_back.len(), big.size());
  EXPECT_EQ(read_back.capacity(), big.size() + 1);

  put("empty", "");
  EXPECT_EQ(nusk::fs::read(dir.join("empty")).unwrap().len(), 0u);

  // Files that report size 0 are read to their end all the same.
  pilv::Vec<u8> stat = nusk::fs::read("/proc/self/stat").unwrap();
  EXPECT_GT(stat.len(), 0u);

  put("bad", "ok\xFF");
  nusk::io::Error e = nusk::fs::read_to_string(dir.join("bad")).unwrap_err();
  EXPECT_EQ(e.kind(), ErrorKind::InvalidData);
  EXPECT_EQ(render("{}"_f, e), "stream did not contain valid UTF-8");

  EXPECT_EQ(nusk::fs::read(dir.join("missing")).unwrap_err().kind(), ErrorKind::NotFound);
  // The missing part is the parent directory; write creates a file but not the directories leading
  // to it.
  EXPECT_EQ(nusk::fs::write(dir.join("no/such/dir"), "x").unwrap_err().kind(), ErrorKind::NotFound);
}

TEST_F(FileTest, NulInAPathIsInvalidInput) {
  // The NUL is added as a counted string, because appending the literal "\0" would add nothing.
  // The view below carries the full length and borrows from this string.
  std::string with_nul = dir.join("a") + std::string(1, '\0') + "b";
  std::string_view p = with_nul;
  auto check = [](const nusk::io::Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::InvalidInput);
    EXPECT_EQ(render("{}"_f, e), "data provided contains a nul byte");
  };
  check(File::open(p).unwrap_err());
  check(File::create(p).unwrap_err());
  check(nusk::fs::read(p).unwrap_err());
  check(nusk::fs::write(p, "x").unwrap_err());
  check(nusk::fs::metadata(p).unwrap_err());
  check(nusk::fs::symlink_metadata(p).unwrap_err());
  check(nusk::fs::read_dir(p).unwrap_err());
  // exists() has no way to report an error, so an invalid path reads as false.
  EXPECT_FALSE(nusk::path::Path(p).exists());
  // Nothing named after the bytes before the NUL was made.
  EXPECT_NE(::access(dir.join("a").c_str(), F_OK), 0);
  // Long paths take the allocating conversion; the same error.
  std::string long_path = dir.join(std::string(500, 'x')) + std::string(1, '\0');
  check(File::create(std::string_view(long_path)).unwrap_err());
}

TEST_F(FileTest, ThreadsShareOneFile) {
  // In append mode the kernel places each write at the current end of the file, so the threads
  // need no lock to avoid overwriting one another. The total is 4 * 100 * 11 = 4400 bytes.
  const File f = OpenOptions().append(true).create(true).open(dir.join("log")).unwrap();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&f] {
      for (int i = 0; i < 100; ++i) f.write_all(bytes("0123456789\n")).unwrap();
    });
  // The threads hold a reference to f, so they have to finish before the length is read and before
  // f is destroyed.
  for (auto& t : threads) t.join();
  EXPECT_EQ(f.metadata().unwrap().len(), 4u * 100 * 11);
}

TEST_F(FileTest, ReadsAndWritesThroughTheSharedLoopsAndAdaptors) {
  put("lines", "a\nbb\n");
  File f = File::open(dir.join("lines")).unwrap();
  pilv::String text;
  EXPECT_EQ(f.read_to_string(text).unwrap(), 5u);
  EXPECT_EQ(text, "a\nbb\n");
  File g = File::create(dir.join("copy")).unwrap();
  // A second handle is opened because f already stands at the end and would give copy nothing to
  // read.
  File h = File::open(dir.join("lines")).unwrap();
  EXPECT_EQ(nusk::io::copy(h, g).unwrap(), 5u);
  // The destination is still open here, so the bytes must have reached the file without waiting
  // for a close.
  EXPECT_EQ(get("copy"), "a\nbb\n");
}

// A file is written with text as it is with bytes: literals, strings and the
// text of temporaries.
TEST_F(FileTest, WritesTakeText) {
  const std::string path = dir.join("text.txt");
  {
    nusk::fs::File out = nusk::fs::File::create(path).unwrap();
    ASSERT_TRUE(out.write_all("one ").is_ok());
    ASSERT_TRUE(out.write_all(std::string("two ")).is_ok());
    // Writing at offset 0 replaces "one" in place and leaves the rest, giving "ONE two ". The
    // block then ends and closes the file before it is read back.
    ASSERT_TRUE(out.write_at("ONE", 0).is_ok());
  }
  EXPECT_EQ(get("text.txt"), "ONE two ");
}
