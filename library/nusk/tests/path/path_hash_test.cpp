// Paths and platform strings as keys of the library's hash tables: equal
// paths (by components) land on one entry, and a borrowed form finds an
// owned key.
#include <gtest/gtest.h>

#include "nusk/collections.hpp"
#include "nusk/ffi.hpp"
#include "nusk/path.hpp"
#include "nusk/primitives.hpp"
#include "nusk/slice.hpp"
#include "nusk/vec.hpp"

namespace {

using nusk::ffi::OsStr;
using nusk::ffi::OsString;
using nusk::path::Path;
using nusk::path::PathBuf;

TEST(PathHash, EqualPathsAreOneKeyAndAPathFindsAPathBuf) {
  nusk::collections::HashMap<PathBuf, int> map;
  map.insert(PathBuf("a/b"), 1);
  map.insert(PathBuf("/etc/hosts"), 2);
  // Spellings that compare equal to a key.
  for (const char* same : {"a/b", "a//b", "a/b/", "a/./b", "./a/b"}) {
    SCOPED_TRACE(same);
    if (Path(same) != Path("a/b")) continue;  // "./a/b" keeps its leading "."
    ASSERT_TRUE(map.get(Path(same)).is_some());
    EXPECT_EQ(map.get(Path(same)).unwrap(), 1);
  }
  EXPECT_TRUE(map.get(Path("./a/b")).is_none());
  EXPECT_TRUE(map.get(Path("a/b/c")).is_none());
  EXPECT_TRUE(map.contains_key(Path("/etc//hosts")));

  map.insert(PathBuf("a//b/"), 3);  // the same key: the value is replaced
  EXPECT_EQ(map.len(), 2u);
  EXPECT_EQ(map.get(Path("a/b")).unwrap(), 3);
}

TEST(PathHash, PlatformStringsHashAsTheirBytes) {
  nusk::collections::HashSet<OsString> set;
  const nusk::u8 latin1[] = {'c', 'a', 'f', 0xE9};
  set.insert(OsString::from_vec(nusk::Vec<nusk::u8>{'c', 'a', 'f', 0xE9}));
  set.insert(OsString(OsStr("cafe")));
  EXPECT_TRUE(set.contains(OsStr::from_bytes(nusk::Slice<const nusk::u8>(latin1))));
  EXPECT_TRUE(set.contains(OsStr("cafe")));
  EXPECT_FALSE(set.contains(OsStr("caf")));
  EXPECT_EQ(set.len(), 2u);
}

}  // namespace
