/*
 * Compares file metadata with what the system's own stat64, realpath and readlink report for the
 * same files, so few expected values are fixed in advance. Creation time is the exception, as it
 * depends on the system; its outcomes are also forced with records built by hand. Symbolic links
 * are looked at both as themselves and through to their targets. The permission test works on mode
 * values alone and touches no file.
 */
#include "nusk/fs/metadata.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "nusk/fs/file.hpp"
#include "nusk/path.hpp"
#include "render.hpp"
#include "temp_dir.hpp"

using namespace vesh::literals;
using nusk::fs::Metadata;
using nusk::fs::Permissions;
using nusk::path::Path;
using test_support::render;

namespace {

class MetadataTest : public test_support::FsTest {
 protected:
  // The temporary stream closes the file at the end of its statement, so size and times are
  // settled before the path is returned.
  std::string put(const std::string& name, const std::string& contents) {
    std::ofstream(dir.join(name), std::ios::binary) << contents;
    return dir.join(name);
  }
};

}  // namespace

TEST_F(MetadataTest, AgreesWithStat64FieldByField) {
  std::string p = put("f", "12345");
  ::chmod(p.c_str(), 0640);
  // Filled after the chmod, which changes both the mode and ctime. If the file were read or
  // changed before metadata() runs, the two records could disagree on their times.
  struct stat64 st;
  ASSERT_EQ(::stat64(p.c_str(), &st), 0);
  Metadata m = nusk::fs::metadata(p).unwrap();
  EXPECT_TRUE(m.is_file());
  EXPECT_FALSE(m.is_dir());
  EXPECT_EQ(m.len(), 5u);
  EXPECT_EQ(m.dev(), st.st_dev);
  EXPECT_EQ(m.ino(), st.st_ino);
  EXPECT_EQ(m.mode(), st.st_mode);
  EXPECT_EQ(m.nlink(), st.st_nlink);
  EXPECT_EQ(m.uid(), st.st_uid);
  EXPECT_EQ(m.gid(), st.st_gid);
  EXPECT_EQ(m.rdev(), st.st_rdev);
  EXPECT_EQ(m.size(), 5u);
  EXPECT_EQ(m.blksize(), static_cast<vesh::u64>(st.st_blksize));
  EXPECT_EQ(m.blocks(), static_cast<vesh::u64>(st.st_blocks));
  EXPECT_EQ(m.mtime(), st.st_mtim.tv_sec);
  EXPECT_EQ(m.mtime_nsec(), st.st_mtim.tv_nsec);
  EXPECT_EQ(m.atime(), st.st_atim.tv_sec);
  EXPECT_EQ(m.ctime_nsec(), st.st_ctim.tv_nsec);
  // The name ends in an underscore because the system header defines st_mtime as a macro, which
  // would rewrite a method of that name.
  EXPECT_EQ(m.st_mtime_(), m.mtime());
  EXPECT_EQ(m.st_ino(), m.ino());
  EXPECT_EQ(m.as_raw_stat().st_size, 5);
  EXPECT_EQ(m.permissions().mode(), st.st_mode);

  auto modified = m.modified().unwrap().duration_since(nusk::time::UNIX_EPOCH);
  EXPECT_EQ(modified.unwrap().as_secs(), static_cast<vesh::u64>(st.st_mtim.tv_sec));
  EXPECT_EQ(modified.unwrap().subsec_nanos(), static_cast<vesh::u32>(st.st_mtim.tv_nsec));

  // The same through the open file, and for a device the kernel numbers.
  nusk::fs::File f = nusk::fs::File::open(p).unwrap();
  EXPECT_EQ(f.metadata().unwrap().ino(), st.st_ino);
  struct stat64 null_st;
  ASSERT_EQ(::stat64("/dev/null", &null_st), 0);
  Metadata null_m = nusk::fs::metadata("/dev/null").unwrap();
  // For a device node rdev is the device it stands for, while dev is the file system that holds
  // the node.
  EXPECT_EQ(null_m.rdev(), null_st.st_rdev);
  EXPECT_EQ(null_m.dev(), null_st.st_dev);
  EXPECT_TRUE(null_m.file_type().is_char_device());
}

TEST_F(MetadataTest, CreationTimeIsAValueOrOneOfTwoErrors) {
  std::string p = put("born", "");
  auto created = nusk::fs::metadata(p).unwrap().created();
  // Whether a birth time exists depends on the kernel and the file system, so success is accepted
  // as it is and a failure must carry one of the two known texts.
  if (created.is_err()) {
    std::string text = render("{}"_f, created.unwrap_err());
    EXPECT_TRUE(text == "creation time is not available for the filesystem" ||
                text == "creation time is not available on this platform currently")
        << text;
    EXPECT_EQ(created.unwrap_err().kind(), nusk::io::ErrorKind::Other);
  }
  // A record from the stat64 family never has one.
  struct stat64 st;
  ASSERT_EQ(::stat64(p.c_str(), &st), 0);
  // With no extra record at all the platform is named as the reason; with a record whose mask
  // lacks STATX_BTIME, as below, it is the file system. Once the bit is set, the values 7 and 9
  // become seconds and nanoseconds.
  Metadata fallback(nusk::sys::unix::fs::FileAttr(st, vesh::None));
  EXPECT_EQ(render("{}"_f, fallback.created().unwrap_err()),
            "creation time is not available on this platform currently");
  nusk::sys::unix::fs::StatxExtraFields no_btime{0, 0, 0};
  Metadata no_birth(nusk::sys::unix::fs::FileAttr(st, no_btime));
  EXPECT_EQ(render("{}"_f, no_birth.created().unwrap_err()), "creation time is not available for the filesystem");
  nusk::sys::unix::fs::StatxExtraFields with_btime{STATX_BTIME, 7, 9};
  auto born = Metadata(nusk::sys::unix::fs::FileAttr(st, with_btime)).created().unwrap();
  EXPECT_EQ(render("{:?}"_f, born), "SystemTime { tv_sec: 7, tv_nsec: 9 }");
}

TEST_F(MetadataTest, SymlinksAndTheirTargets) {
  std::string target = put("target", "abc");
  std::string link = dir.join("link");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  // The link itself is described here, while metadata() follows it: the length of 3 is that of
  // "abc" in the target.
  EXPECT_TRUE(nusk::fs::symlink_metadata(link).unwrap().file_type().is_symlink());
  EXPECT_TRUE(nusk::fs::metadata(link).unwrap().file_type().is_file());
  EXPECT_EQ(nusk::fs::metadata(link).unwrap().len(), 3u);

  ASSERT_EQ(::symlink(dir.join("nowhere").c_str(), dir.join("dangling").c_str()), 0);
  std::string dangling_name = dir.join("dangling");
  Path dangling = dangling_name;
  // exists() follows the link and finds no target, although the link itself is there and can be
  // described.
  EXPECT_FALSE(dangling.exists());
  EXPECT_TRUE(dangling.symlink_metadata().is_ok());
  EXPECT_EQ(dangling.metadata().unwrap_err().kind(), nusk::io::ErrorKind::NotFound);

  EXPECT_EQ(Path(link).read_link().unwrap(), Path(target));
  EXPECT_EQ(Path(link).canonicalize().unwrap(), Path(target).canonicalize().unwrap());
  // The dots are resolved against the file system and not by editing the text: x has to exist
  // before ".." can leave it. The same path therefore fails first and resolves after the mkdir,
  // through the link to the target.
  std::string dotted = dir.path() + "/./x/../link";
  EXPECT_EQ(Path(dotted).canonicalize().unwrap_err().kind(), nusk::io::ErrorKind::NotFound);
  ASSERT_EQ(::mkdir(dir.join("x").c_str(), 0700), 0);
  char real[PATH_MAX];
  // The temporary directory may itself lie behind a link, so the expected path is resolved as
  // well. realpath needs a buffer of PATH_MAX bytes.
  ASSERT_NE(::realpath(target.c_str(), real), nullptr);
  EXPECT_EQ(Path(dotted).canonicalize().unwrap(), Path(real));
  // Reading a link from a regular file is EINVAL, as the file exists but is no link.
  EXPECT_EQ(Path(target).read_link().unwrap_err().raw_os_error(), vesh::Some(EINVAL));

  EXPECT_TRUE(Path(dir.path()).is_dir());
  EXPECT_FALSE(Path(dir.path()).is_file());
  EXPECT_TRUE(Path(target).is_file());
  EXPECT_TRUE(nusk::path::PathBuf(target).exists());
}

TEST(Permissions, ReadonlyLooksAtAllWriteBits) {
  struct Case {
    vesh::u32 mode;
    bool readonly;
    vesh::u32 made_writable;
    vesh::u32 made_readonly;
  };
  // A single write bit, whoever it belongs to, makes the mode not read-only. Making it writable
  // sets all three bits, 0444 | 0222 = 0666, and making it read-only clears all three. The file
  // type bits in 0100755 are left alone.
  const Case cases[] = {
      {0444, true, 0666, 0444},
      {0200, false, 0222, 0000},
      {0020, false, 0222, 0000},
      {0100755, false, 0100777, 0100555},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Permissions p = Permissions::from_mode(c.mode);
    EXPECT_EQ(p.readonly(), c.readonly);
    p.set_readonly(false);
    EXPECT_EQ(p.mode(), c.made_writable);
    // This starts from the widened mode, not from the original: 0100755 became 0100777 and now
    // gives 0100555.
    p.set_readonly(true);
    EXPECT_EQ(p.mode(), c.made_readonly);
  }
}

TEST_F(MetadataTest, DebugForms) {
  std::string p = put("d", "");
  ::chmod(p.c_str(), 0644);
  Metadata m = nusk::fs::metadata(p).unwrap();
  // 33188 is octal 0100644 in decimal: 32768 for a regular file plus 420 for 0644.
  EXPECT_EQ(render("{:?}"_f, m.file_type()), "FileType(FileType { mode: 33188 })");
  EXPECT_EQ(render("{:?}"_f, m.permissions()), "Permissions(FilePermissions { mode: 33188 })");
  std::string debug = render("{:?}"_f, m);
  // Searching backwards from position 0 can match just at the start, so this is a prefix test. The
  // text is checked in pieces because the times change with each run.
  EXPECT_EQ(debug.rfind("Metadata { file_type: FileType(FileType { mode: 33188 }), is_dir: false, is_file: true, "
                        "permissions: Permissions(FilePermissions { mode: 33188 }), modified: Ok(SystemTime { tv_sec: ",
                        0),
            0u)
      << debug;
  EXPECT_NE(debug.find(", accessed: Ok(SystemTime { tv_sec: "), std::string::npos);
  // The value may be a time or an error, so only the label is looked for.
  EXPECT_NE(debug.find(", created: "), std::string::npos);
}
