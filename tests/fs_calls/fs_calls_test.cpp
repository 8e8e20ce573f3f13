// Which C-library calls the file-system operations make, counted by the
// definitions of call_shim.cpp.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "call_shim.hpp"
#include "nusk/env.hpp"
#include "nusk/fs.hpp"
#include "nusk/sys/unix/fd.hpp"
#include "nusk/sys/unix/fs/readlink.hpp"
#include "nusk/sys/unix/os/env.hpp"
#include "render.hpp"
#include "temp_dir.hpp"

using namespace vesh::literals;
using calls::Fn;
using nusk::io::ErrorKind;

namespace {

// Fixture of the tests that run in this process; they build their paths from its `dir`. The statx
// probe tests further down use plain TEST and a TempDir of their own, because their bodies run in
// child processes.
class CallsTest : public test_support::FsTest {};

}  // namespace

TEST_F(CallsTest, ShimSeesTheLibrarysCalls) {
  // Without this the zero counts below would prove nothing.
  std::string p = dir.join("seen");
  // Constructing a Recording also resets the counters, so nothing left by an earlier test or scope
  // adds to the counts here.
  calls::Recording r;
  nusk::fs::write(p, "x").unwrap();
  (void)nusk::fs::metadata(p).unwrap();
  EXPECT_EQ(calls::count(Fn::Open64), 1);
  // Only a lower bound on the sum: metadata may go through statx or stat64, and the first use of
  // statx in a process adds a probe to the count.
  EXPECT_GE(calls::count(Fn::Statx) + calls::count(Fn::Stat64), 1);
}

TEST_F(CallsTest, NulInAPathReachesNoCall) {
  // The NUL is appended as a one-character string, since a literal converted from a C string would
  // end at it. The string_view carries the full length to the library; a C call would stop at
  // ".../name" and act on a different path.
  std::string raw = dir.join("name") + std::string(1, '\0') + "rest";
  std::string_view p = raw;
  // Here the NUL is the very last byte, behind a 600-character name, so a check that stops short
  // of the end misses it. The zero count also tells this refusal from the kernel's own error for
  // an overlong name.
  std::string long_raw = dir.join(std::string(600, 'n')) + std::string(1, '\0');
  std::string_view long_p = long_raw;
  struct Case {
    const char* name;
    std::function<nusk::io::Result<void>()> op;
  };
  // Brings results of different value types down to Result<void>, so that one std::function type
  // fits all the cases. An error is passed on; a success value is dropped when the lambda returns.
  auto drop = [](auto r) -> nusk::io::Result<void> {
    if (r.is_err()) return vesh::Err(std::move(r).unwrap_err());
    return vesh::Ok();
  };
  // Where an operation takes two paths, the other one has no NUL, so the error must come from `p`.
  // For the second-path cases the zero total also means that both paths are checked before the
  // first call: copy may not even open its source.
  const Case cases[] = {
      {"File::open", [&] { return drop(nusk::fs::File::open(p)); }},
      {"File::create", [&] { return drop(nusk::fs::File::create(p)); }},
      {"OpenOptions::open", [&] { return drop(nusk::fs::OpenOptions().append(true).create(true).open(p)); }},
      {"long path", [&] { return drop(nusk::fs::File::create(long_p)); }},
      {"fs::read", [&] { return drop(nusk::fs::read(p)); }},
      {"fs::read_to_string", [&] { return drop(nusk::fs::read_to_string(p)); }},
      {"fs::write", [&] { return nusk::fs::write(p, "data"); }},
      {"fs::metadata", [&] { return drop(nusk::fs::metadata(p)); }},
      {"fs::symlink_metadata", [&] { return drop(nusk::fs::symlink_metadata(p)); }},
      {"fs::read_dir", [&] { return drop(nusk::fs::read_dir(p)); }},
      {"readlink", [&] { return drop(nusk::sys::unix::fs::readlink(p)); }},
      {"fs::read_link", [&] { return drop(nusk::fs::read_link(p)); }},
      {"fs::canonicalize", [&] { return drop(nusk::fs::canonicalize(p)); }},
      {"fs::remove_file", [&] { return nusk::fs::remove_file(p); }},
      {"fs::remove_dir", [&] { return nusk::fs::remove_dir(p); }},
      {"fs::remove_dir_all", [&] { return nusk::fs::remove_dir_all(p); }},
      {"fs::create_dir", [&] { return nusk::fs::create_dir(p); }},
      {"fs::create_dir_all", [&] { return nusk::fs::create_dir_all(p); }},
      {"fs::set_permissions", [&] { return nusk::fs::set_permissions(p, nusk::fs::Permissions::from_mode(0600)); }},
      {"fs::rename, first path", [&] { return nusk::fs::rename(p, dir.join("to")); }},
      {"fs::rename, second path", [&] { return nusk::fs::rename(dir.path(), p); }},
      {"fs::hard_link, second path", [&] { return nusk::fs::hard_link(dir.path(), p); }},
      {"fs::soft_link, second path", [&] { return nusk::fs::soft_link("target", p); }},
      {"fs::copy, first path", [&] { return drop(nusk::fs::copy(p, dir.join("to"))); }},
      {"fs::copy, second path", [&] { return drop(nusk::fs::copy("/etc/passwd", p)); }},
      {"env::set_current_dir", [&] { return nusk::env::set_current_dir(p); }},
      {"getenv", [&] { return drop(nusk::sys::unix::os::getenv(p)); }},
      {"setenv, name", [&] { return nusk::sys::unix::os::setenv(p, "v"); }},
      {"setenv, value", [&] { return nusk::sys::unix::os::setenv("NUSK_V", p); }},
      {"unsetenv", [&] { return nusk::sys::unix::os::unsetenv(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recording for each case, so a call made by one operation is not charged to the next.
    calls::Recording r;
    nusk::io::Result<void> result = c.op();
    EXPECT_EQ(r.total(), 0);
    // Stops the test here if the operation succeeded, because there would be no error to unwrap
    // below.
    ASSERT_TRUE(result.is_err());
    EXPECT_EQ(result.unwrap_err().kind(), ErrorKind::InvalidInput);
  }
  // exists() and is_dir() have no way to report an error, so a path with a NUL has to come out as
  // plain false, again without a call.
  calls::Recording r;
  EXPECT_FALSE(nusk::path::Path(p).exists());
  EXPECT_FALSE(nusk::path::Path(p).is_dir());
  EXPECT_EQ(r.total(), 0);
}

TEST_F(CallsTest, InvalidOptionsReachNoCall) {
  std::string p = dir.join("f");
  // In order: no access mode at all, truncate without write access, create without write access,
  // and append together with truncate.
  const nusk::fs::OpenOptions cases[] = {
      nusk::fs::OpenOptions(),
      nusk::fs::OpenOptions().read(true).truncate(true),
      nusk::fs::OpenOptions().read(true).create(true),
      nusk::fs::OpenOptions().append(true).truncate(true),
  };
  for (const auto& o : cases) {
    calls::Recording r;
    // The error carries an OS code although no call was made: the library itself supplies EINVAL,
    // as the zero total below confirms.
    EXPECT_EQ(o.open(p).unwrap_err().raw_os_error(), vesh::Some(EINVAL));
    EXPECT_EQ(r.total(), 0);
  }
}

TEST_F(CallsTest, EveryOpenIsCloseOnExec) {
  std::string p = dir.join("f");
  // The order matters: the first operation creates the file that the later ones open. The
  // custom_flags case checks that the caller's flags are added to O_CLOEXEC and do not replace it.
  std::vector<std::function<void()>> ops = {
      [&] { (void)nusk::fs::File::create(p).unwrap(); },
      [&] { (void)nusk::fs::File::open(p).unwrap(); },
      [&] { (void)nusk::fs::OpenOptions().append(true).open(p).unwrap(); },
      [&] { (void)nusk::fs::OpenOptions().read(true).custom_flags(O_NOFOLLOW).open(p).unwrap(); },
      [&] { nusk::fs::write(p, "x").unwrap(); },
      [&] { (void)nusk::fs::read(p).unwrap(); },
  };
  for (auto& op : ops) {
    calls::Recording r;
    op();
    // With exactly one open per operation, the flags of the last open are those of the only open.
    EXPECT_EQ(calls::count(Fn::Open64), 1);
    EXPECT_NE(calls::last_open_flags() & O_CLOEXEC, 0);
  }
}

TEST_F(CallsTest, TypesFromTheListingNeedNoCall) {
  std::ofstream(dir.join("a")) << "a";
  ASSERT_EQ(::mkdir(dir.join("d").c_str(), 0700), 0);
  // Opened before the recording starts, so the calls that open the directory stay out of the
  // total.
  nusk::fs::ReadDir entries = nusk::fs::read_dir(dir.path()).unwrap();
  int listed = 0;
  calls::Recording r;
  while (auto item = entries.next()) {
    nusk::fs::DirEntry e = std::move(*item).unwrap();
    (void)e.file_type().unwrap();
    ++listed;
  }
  // One file and one directory; "." and ".." are not handed out, or the count would be 4.
  EXPECT_EQ(listed, 2);
  // Compares the total with the readdir64 count instead of a fixed number: a single stat made by
  // file_type() would make the total larger.
  EXPECT_EQ(r.total(), calls::count(Fn::Readdir64));
}

TEST_F(CallsTest, ReadErrorIsReportedOnce) {
  std::ofstream(dir.join("a")) << "a";
  nusk::fs::ReadDir entries = nusk::fs::read_dir(dir.path()).unwrap();
  calls::Recording r;
  // The fault hits the next readdir64, so it is armed after read_dir() and before the first
  // next().
  calls::fail_next_readdir(EIO);
  auto first = entries.next();
  ASSERT_TRUE(first.is_some());
  EXPECT_EQ(first->unwrap_err().raw_os_error(), vesh::Some(EIO));
  // After an error the iterator is finished. The count of 1 below shows that these two calls end
  // without asking readdir64 again.
  EXPECT_TRUE(entries.next().is_none());
  EXPECT_TRUE(entries.next().is_none());
  EXPECT_EQ(calls::count(Fn::Readdir64), 1);
}

TEST_F(CallsTest, SetCloexecCallsFcntlOnceWhenTheFlagIsSet) {
  int fds[2];
  // Both ends start out close-on-exec. The plain fcntl below clears the flag on the second one,
  // before a recording is active, so it is not counted.
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  nusk::sys::unix::fd::FileDesc with(fds[0]);
  nusk::sys::unix::fd::FileDesc without(fds[1]);
  ::fcntl(fds[1], F_SETFD, 0);
  {
    calls::Recording r;
    with.set_cloexec().unwrap();
    // One call to read the flags, which already hold the bit, and no second call to set it.
    EXPECT_EQ(calls::count(Fn::Fcntl), 1);
  }
  {
    calls::Recording r;
    without.set_cloexec().unwrap();
    // One call to read the flags and one to write them back with the bit added.
    EXPECT_EQ(calls::count(Fn::Fcntl), 2);
  }
}

TEST_F(CallsTest, ReadlinkDoublesItsBufferWhenTheTargetMayBeCut) {
  struct Case {
    size_t target_len;
    int calls;
  };
  // A result that fills the buffer may have been cut, so only a shorter one is accepted. Starting
  // from 256 bytes, a target of 255 fits at once; 256 fills the buffer and is read again with 512;
  // 600 fills 256 and 512 and fits in 1024.
  for (Case c : {Case{255, 1}, Case{256, 2}, Case{600, 3}}) {
    SCOPED_TRACE(c.target_len);
    std::string target(c.target_len, 't');
    std::string link = dir.join("link" + std::to_string(c.target_len));
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    calls::Recording r;
    nusk::path::PathBuf got = nusk::sys::unix::fs::readlink(link).unwrap();
    EXPECT_EQ(got.as_os_str().as_string_view(), target);
    EXPECT_EQ(calls::count(Fn::Readlink), c.calls);
  }
}

TEST_F(CallsTest, ReadingAnEmptyFileTakesOneRead) {
  std::ofstream(dir.join("empty")).flush();
  calls::Recording r;
  EXPECT_EQ(nusk::fs::read(dir.join("empty")).unwrap().len(), 0u);
  // The first read returns 0, which already means the end of the file, so no further read is
  // needed to confirm it.
  EXPECT_EQ(calls::count(Fn::Read), 1);
  EXPECT_EQ(calls::count(Fn::Open64), 1);
}

TEST_F(CallsTest, TransferSizesAreClampedNotRefused) {
  int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  nusk::sys::unix::fd::FileDesc f(fd);
  vesh::u8 small[1];
  // The length claims more than any call can take; the stand-in read never
  // touches the buffer.
  vesh::Slice<vesh::u8> huge(small, SIZE_MAX);
  calls::set_read_fake(true);
  {
    calls::Recording r;
    EXPECT_EQ(f.read(huge).unwrap(), 0u);
    // SIZE_MAX is about twice SSIZE_MAX, the largest count that read's signed result can express,
    // so the request is cut to that limit and not turned into an error.
    EXPECT_EQ(calls::last_read_count(), static_cast<size_t>(SSIZE_MAX));
    EXPECT_EQ(f.read_at(huge, 0).unwrap(), 0u);
    EXPECT_EQ(calls::last_read_count(), static_cast<size_t>(SSIZE_MAX));
  }
  calls::set_read_fake(false);

  // 2000 slices of one byte each. Linux takes at most 1024 per writev and fails with EINVAL beyond
  // that, so the first 1024 are passed on and the result is 1024 bytes, a short write that leaves
  // 976 to the caller.
  std::vector<nusk::io::IoSlice> many(2000, nusk::io::IoSlice(vesh::str("x").as_bytes()));
  calls::Recording r;
  EXPECT_EQ(f.write_vectored(vesh::Slice<const nusk::io::IoSlice>(many.data(), many.size())).unwrap(), 1024u);
  EXPECT_EQ(calls::last_writev_count(), 1024);
}

// statx is probed once per process; each case runs in a process of its own.
TEST(StatxProbe, WithoutStatxOneProbeThenStat64Only) {
  // In this style the child runs the test binary anew instead of continuing from a fork, so it
  // starts with statx not yet probed, whatever earlier tests did.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        test_support::TempDir dir;
        std::ofstream(dir.join("f")) << "x";
        calls::set_statx_missing(true);
        calls::Recording r;
        nusk::fs::Metadata first = nusk::fs::metadata(dir.join("f")).unwrap();
        nusk::fs::Metadata second = nusk::fs::symlink_metadata(dir.join("f")).unwrap();
        nusk::fs::File file = nusk::fs::File::open(dir.join("f")).unwrap();
        (void)file.metadata().unwrap();
        bool ok = calls::count(Fn::Statx) == 1 && calls::count(Fn::Stat64) == 1 &&
                  calls::count(Fn::Lstat64) == 1 && calls::count(Fn::Fstat64) == 1 && first.len() == 1 &&
                  second.len() == 1;
        nusk::io::Error e = first.created().unwrap_err();
        ok = ok && e.kind() == ErrorKind::Other &&
             test_support::render("{}"_f, e) == "creation time is not available on this platform currently";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(StatxProbe, WithStatxOneProbeThenStatxOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The first metadata call costs two statx calls, the later two one each, which gives 4. The
  // checks are folded into the exit code, which is what the parent process sees.
  EXPECT_EXIT(
      {
        test_support::TempDir dir;
        std::ofstream(dir.join("f")) << "x";
        calls::Recording r;
        (void)nusk::fs::metadata(dir.join("f")).unwrap();
        bool probed = calls::count(Fn::Statx) == 2;  // the probe and the call
        (void)nusk::fs::metadata(dir.join("f")).unwrap();
        (void)nusk::fs::symlink_metadata(dir.join("f")).unwrap();
        bool ok = probed && calls::count(Fn::Statx) == 4 && calls::count(Fn::Stat64) == 0 &&
                  calls::count(Fn::Lstat64) == 0;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(CallsTest, CreateDirAllOfTheEmptyPathMakesNoCall) {
  calls::Recording r;
  // The unwrap matters too: an empty path counts as success, with nothing to create.
  nusk::fs::create_dir_all("").unwrap();
  EXPECT_EQ(r.total(), 0);
}

TEST_F(CallsTest, RemoveDirAllWorksThroughDescriptorsOnly) {
  std::string root = dir.join("root");
  ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((root + "/a").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((root + "/a/b").c_str(), 0700), 0);
  std::ofstream(root + "/f") << "x";
  std::ofstream(root + "/a/b/g") << "x";
  calls::Recording r;
  nusk::fs::remove_dir_all(root).unwrap();
  // One rmdir by path for the top; every other removal relative to a
  // directory, and no path walked by name.
  EXPECT_EQ(calls::count(Fn::Rmdir), 1);
  EXPECT_EQ(calls::count(Fn::Unlink), 0);
  EXPECT_EQ(calls::count(Fn::Opendir), 0);
  // The files f and a/b/g and the directories a/b and a; the root itself goes by the rmdir above.
  EXPECT_EQ(calls::count(Fn::Unlinkat), 4);
  // One descent into a and one into b. The root is opened through open64, whose flags are checked
  // last.
  EXPECT_EQ(calls::count(Fn::Openat), 2);
  // The recorded flags are and-ed together, so a bit is left only if every openat passed it.
  EXPECT_EQ(calls::all_openat_flags() & (O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC), O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC);
  EXPECT_NE(calls::last_open_flags() & O_NOFOLLOW, 0);
}

namespace {

// Where the swap hooks work: the directory they swap and the sentinel its
// link points at.
std::string SWAP_DIR, SENTINEL;

// A hook is a plain function pointer and cannot capture, hence the globals above. It moves the
// real directory aside and puts a link to the sentinel under its name, so the library's following
// call meets the link. Other names are left alone.
void swap_for_link(const char* name) {
  if (std::string(name) != "victim") return;
  std::string victim = SWAP_DIR + "/victim";
  ASSERT_EQ(::rename(victim.c_str(), (SWAP_DIR + "/hidden").c_str()), 0);
  ASSERT_EQ(::symlink(SENTINEL.c_str(), victim.c_str()), 0);
}

}  // namespace

TEST_F(CallsTest, RemoveDirAllNeverFollowsALinkSwappedInAfterTheListing) {
  SENTINEL = dir.join("sentinel");
  ASSERT_EQ(::mkdir(SENTINEL.c_str(), 0700), 0);
  std::ofstream(SENTINEL + "/keep") << "kept";
  struct Case {
    const char* name;
    void (*arm)(calls::Hook);
  };
  // Swapped between the listing and the descent, and between emptying the
  // directory and removing it from its parent.
  const Case cases[] = {{"before the descent", calls::set_before_openat},
                        {"before the directory's removal", calls::set_before_rmdirat}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SWAP_DIR = dir.join("root");
    ASSERT_EQ(::mkdir(SWAP_DIR.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((SWAP_DIR + "/victim").c_str(), 0700), 0);
    std::ofstream(SWAP_DIR + "/victim/keep") << "v";
    nusk::io::Result<void> result = vesh::Ok();
    {
      calls::Recording r;
      // Hooks run only while recording, so this is armed inside the scope. It is cleared again
      // before the next case arms the other hook.
      c.arm(swap_for_link);
      result = nusk::fs::remove_dir_all(SWAP_DIR);
      c.arm(nullptr);
    }
    ASSERT_TRUE(result.is_err());
    // ELOOP or ENOTDIR: the link was met and refused.
    int e = result.unwrap_err().raw_os_error().unwrap_or(0);
    // Which code comes back depends on the call that meets the link: an openat with O_NOFOLLOW and
    // O_DIRECTORY, or an unlinkat with AT_REMOVEDIR.
    EXPECT_TRUE(e == ELOOP || e == ENOTDIR) << e;
    std::ifstream keep(SENTINEL + "/keep");
    std::string text;
    keep >> text;
    EXPECT_EQ(text, "kept");
    // Clears the moved directory and the link as well, so that the next case can create the same
    // root again.
    test_support::remove_tree(SWAP_DIR);
  }
}

TEST_F(CallsTest, RemoveDirAllStopsAtTheFirstErrorAndKeepsWhatItRemoved) {
  std::string root = dir.join("root");
  ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
  for (int i = 0; i < 5; ++i) std::ofstream(root + "/f" + std::to_string(i)) << "x";
  calls::Recording r;
  // Two of the five files are removed before the third unlinkat fails.
  calls::fail_unlinkat(3, EIO);
  nusk::io::Error e = nusk::fs::remove_dir_all(root).unwrap_err();
  calls::fail_unlinkat(0, 0);
  EXPECT_EQ(e.raw_os_error(), vesh::Some(EIO));
  // The failed call is counted too; a fourth would mean that the removal went on after the error.
  EXPECT_EQ(calls::count(Fn::Unlinkat), 3);
  EXPECT_EQ(calls::count(Fn::Rmdir), 0);
  int left = 0;
  // Counts the files instead of naming them, since the order of the listing decides which two are
  // gone. 5 - 2 leaves 3.
  for (int i = 0; i < 5; ++i) left += ::access((root + "/f" + std::to_string(i)).c_str(), F_OK) == 0;
  EXPECT_EQ(left, 3);
}
