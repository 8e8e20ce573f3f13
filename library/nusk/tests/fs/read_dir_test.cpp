/*
 * Checks directory iteration against real entries: which names are listed, what type and metadata
 * each entry reports, and how long the underlying directory stream lives. ReadDir hands out
 * DirEntry values, and an entry shares the open stream with its iterator, so it can still answer
 * after the iterator is gone. The tests compare listings through sorted names or maps, because the
 * order of entries is up to the file system.
 */
#include "nusk/fs/read_dir.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "nusk/fs/whole_file.hpp"
#include "nusk/path.hpp"
#include "render.hpp"
#include "temp_dir.hpp"

using namespace vesh::literals;
using nusk::fs::DirEntry;
using nusk::fs::ReadDir;
using test_support::render;

namespace {

// Copies the bytes out, so the result stays valid after a temporary OsString is destroyed.
std::string str(const nusk::ffi::OsString& s) { return std::string(s.as_os_str().as_string_view()); }

class ReadDirTest : public test_support::FsTest {
 protected:
  // The file's contents are its own name, so its length is known: "only" has 4 bytes.
  void put(const std::string& name) { std::ofstream(dir.join(name)) << name; }

  // Requires that an entry is left, as the option is dereferenced unchecked. Callers use it on
  // directories with a single entry, where the listing order does not matter.
  static DirEntry next_entry(ReadDir& entries) {
    auto item = entries.next();
    return std::move(*item).unwrap();
  }

  // Every entry's name, in sorted order.
  static std::vector<std::string> names(ReadDir entries) {
    std::vector<std::string> out;
    while (auto item = entries.next()) {
      DirEntry e = std::move(*item).unwrap();
      out.push_back(str(e.file_name()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace

TEST_F(ReadDirTest, EmptyDirectoryListsNothingNotEvenDots) {
  ReadDir entries = nusk::fs::read_dir(dir.path()).unwrap();
  EXPECT_TRUE(entries.next().is_none());
  // Asking again after the end must give none again.
  EXPECT_TRUE(entries.next().is_none());
}

TEST_F(ReadDirTest, ListsEveryNameOnceWithItsType) {
  put("file");
  put(".hidden");
  // Only the exact names "." and ".." are to be skipped. A filter that looked at leading dots
  // would lose this file or ".hidden".
  put("..two");
  ASSERT_EQ(::mkdir(dir.join("sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("file", dir.join("link").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.join("fifo").c_str(), 0600), 0);

  EXPECT_EQ(names(nusk::fs::read_dir(dir.path()).unwrap()),
            (std::vector<std::string>{"..two", ".hidden", "fifo", "file", "link", "sub"}));

  std::map<std::string, std::string> kinds;
  for (const auto& item : nusk::fs::read_dir(dir.path()).unwrap()) {
    const DirEntry& e = item.unwrap();
    nusk::fs::FileType t = e.file_type().unwrap();
    std::string name = str(e.file_name());
    // Types that match none of the tests become "?", which equals no expected value and so shows
    // up as a failure below.
    kinds[name] = t.is_dir() ? "dir" : t.is_symlink() ? "symlink" : t.is_fifo() ? "fifo" : t.is_file() ? "file" : "?";
    EXPECT_EQ(e.path(), nusk::path::Path(dir.path()).join(name));
    // The number from the directory record must agree with the one from a separate metadata
    // lookup.
    EXPECT_EQ(e.ino(), e.metadata().unwrap().ino());
  }
  EXPECT_EQ(kinds["sub"], "dir");
  EXPECT_EQ(kinds["link"], "symlink");
  EXPECT_EQ(kinds["fifo"], "fifo");
  EXPECT_EQ(kinds["file"], "file");
}

TEST_F(ReadDirTest, EntryMetadataDescribesTheLinkItself) {
  put("target");
  ASSERT_EQ(::symlink("target", dir.join("link").c_str()), 0);
  ReadDir entries = nusk::fs::read_dir(dir.path()).unwrap();
  while (auto item = entries.next()) {
    DirEntry e = std::move(*item).unwrap();
    if (e.file_name() == "link") {
      // The entry's own metadata stops at the link, while a lookup through its full path follows
      // the link to the regular file.
      EXPECT_TRUE(e.metadata().unwrap().file_type().is_symlink());
      EXPECT_TRUE(e.path().metadata().unwrap().is_file());
    }
  }
}

TEST_F(ReadDirTest, AnEntryKeepsTheStreamAlive) {
  put("only");
  // Declared outside the inner scope so that the entry outlives the iterator it came from.
  vesh::Option<DirEntry> kept;
  {
    ReadDir entries = nusk::fs::read_dir(dir.path()).unwrap();
    kept = next_entry(entries);
  }
  // The iterator is gone; the entry's metadata still asks relative to the
  // open directory.
  EXPECT_EQ(kept->metadata().unwrap().len(), 4u);
  EXPECT_EQ(kept->file_name(), "only");
  // The stream is closed with the last entry (the fixture checks that).
}

TEST_F(ReadDirTest, StreamIsCloseOnExec) {
  std::set<int> before = test_support::open_fds();
  ReadDir entries = nusk::fs::read_dir(dir.path()).unwrap();
  std::set<int> after = test_support::open_fds();
  std::vector<int> opened;
  // Descriptors open now but not before are those read_dir opened. set_difference needs sorted
  // input, which std::set provides.
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(opened));
  // Must be an ASSERT, since opened[0] is read next.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(test_support::has_cloexec(opened[0]));
}

TEST_F(ReadDirTest, ErrorsAndDebugForms) {
  EXPECT_EQ(nusk::fs::read_dir(dir.join("missing")).unwrap_err().kind(), nusk::io::ErrorKind::NotFound);
  put("plain");
  EXPECT_EQ(nusk::fs::read_dir(dir.join("plain")).unwrap_err().raw_os_error(), vesh::Some(ENOTDIR));

  ReadDir entries = nusk::fs::read_dir(dir.path()).unwrap();
  EXPECT_EQ(render("{:?}"_f, entries), "ReadDir(\"" + dir.path() + "\")");
  DirEntry e = next_entry(entries);
  EXPECT_EQ(render("{:?}"_f, e), "DirEntry(\"" + dir.join("plain") + "\")");
}

TEST_F(ReadDirTest, NamesThatAreNotUtf8RoundTrip) {
  // Neither 0xFF nor 0xFE can occur in UTF-8. Debug output escapes each byte, while display
  // replaces each with U+FFFD, encoded as EF BF BD.
  std::string odd = "x\xFF\xFEy";
  put(odd);
  ReadDir entries = nusk::fs::read_dir(dir.path()).unwrap();
  DirEntry e = next_entry(entries);
  nusk::ffi::OsString name = e.file_name();
  EXPECT_EQ(str(name), odd);
  EXPECT_EQ(render("{:?}"_f, name), R"("x\xFF\xFEy")");
  nusk::path::PathBuf full = e.path();
  EXPECT_EQ(render("{}"_f, full.display()), dir.join("x\xEF\xBF\xBD\xEF\xBF\xBDy"));
  // The bytes reach the file system unchanged.
  EXPECT_TRUE(e.path().is_file());
  // put() wrote the name as contents, so four bytes come back when the path led to the right file.
  EXPECT_EQ(nusk::fs::read(e.path()).unwrap().len(), odd.size());
}
