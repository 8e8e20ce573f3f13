/*
 * Runs the path-based operations of nusk::fs (remove, rename, link, chmod, create, copy, recursive
 * remove) against real files in the fixture's temporary directory. Helpers built on plain POSIX
 * calls and iostreams prepare the tree and inspect it afterwards, so the library is not checked
 * with its own answers alone. Failures are mostly compared as errno values through error_of or as
 * ErrorKind values. Some tests change process-wide state, namely the working directory, the umask
 * or the descriptor limit, and put it back before they end. Others race threads against the
 * library and join them before looking at the result.
 */
#include "nusk/fs/operations.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "nusk/fs.hpp"
#include "nusk/path.hpp"
#include "render.hpp"
#include "temp_dir.hpp"

using namespace vesh::literals;
using nusk::io::ErrorKind;
using nusk::path::Path;
using nusk::path::PathBuf;
using test_support::render;

namespace {

class OperationsTest : public test_support::FsTest {
 protected:
  // The stream is a temporary, so it is flushed and closed when the statement ends, before the
  // path is returned. A name such as "full/inside" needs its parent made first, because a failed
  // open is not reported here.
  std::string put(const std::string& name, const std::string& contents = "") {
    std::ofstream(dir.join(name), std::ios::binary) << contents;
    return dir.join(name);
  }
  // The mode passes through the umask, as with any mkdir. A failure is recorded under the name but
  // does not stop the test, and the path is returned either way.
  std::string mkdir(const std::string& name, mode_t mode = 0700) {
    EXPECT_EQ(::mkdir(dir.join(name).c_str(), mode), 0) << name;
    return dir.join(name);
  }
};

// lstat looks at the name itself, so a dangling link counts as present. With stat, a link that
// should have been removed could pass for gone.
bool present(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// A file that cannot be opened reads as "", the same as an empty one. Comparisons with non-empty
// text therefore also prove that the file exists.
std::string contents(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Follows links. The mask drops the file type bits and keeps the permissions together with the
// set-id and sticky bits, so results compare directly with octal modes.
mode_t mode_of(const std::string& p) {
  struct stat st;
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// umask can only be read by setting it, hence the exchange with 0 and back. The mask belongs to
// the whole process: a file made by another thread between the two calls would get its mode
// unfiltered, so call this only while no other thread creates files.
mode_t current_umask() {
  mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// The error number of a failed result, or 0 for success.
template <class T>
int error_of(const nusk::io::Result<T>& r) {
  if (r.is_ok()) return 0;
  // An error that carries no errno becomes -1, which keeps it apart from both success (0) and
  // every real error number.
  return r.error_unchecked().raw_os_error().unwrap_or(-1);
}

// The working directory moves into `to` for the scope.
class InDirectory {
 public:
  // Keeps the old directory as an open descriptor instead of a path, so the way back needs no path
  // lookup. "." must be opened before chdir, and member initialization comes before the
  // constructor body.
  explicit InDirectory(const std::string& to) : saved_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_EQ(::chdir(to.c_str()), 0);
  }
  ~InDirectory() {
    // The return goes through the saved descriptor, so it has to happen before that descriptor is
    // closed.
    EXPECT_EQ(::fchdir(saved_), 0);
    ::close(saved_);
  }

 private:
  int saved_;
};

// At most `extra` descriptors above the highest one now open, for the scope.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t extra) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    // Starts from the saved limits so that only the soft limit changes. The hard limit stays where
    // it was, which lets an unprivileged process raise the soft limit again in the destructor.
    struct rlimit tight = saved_;
    // The soft limit is one more than the highest descriptor number allowed. With 5 as the highest
    // open descriptor and extra = 2 it becomes 8, which leaves 6 and 7, besides any free numbers
    // below 5.
    tight.rlim_cur = static_cast<rlim_t>(*test_support::open_fds().rbegin()) + 1 + extra;
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  struct rlimit saved_;
};

}  // namespace

TEST_F(OperationsTest, OneCallOperationsAndTheirErrors) {
  std::string file = put("file", "data");
  std::string other = put("other", "x");
  std::string empty = mkdir("empty");
  std::string full = mkdir("full");
  put("full/inside");
  struct Case {
    const char* name;
    // std::function gives one signature to calls that take different path types. The lambdas
    // capture the strings above by reference and run only when the loop calls them, so the order
    // of the table is the order of the effects.
    std::function<nusk::io::Result<void>()> op;
    int error;
  };
  // The failing cases come first and must leave the tree as it was, since the later ones build on
  // it. Then "second" becomes another name for the inode of "file", and the rename puts "other" in
  // place of "file". "second" still holds the old inode until its own removal at the end.
  const Case cases[] = {
      {"remove_file of a directory", [&] { return nusk::fs::remove_file(empty); }, EISDIR},
      {"remove_file of nothing", [&] { return nusk::fs::remove_file(dir.join("missing")); }, ENOENT},
      {"remove_dir of a full directory", [&] { return nusk::fs::remove_dir(full); }, ENOTEMPTY},
      {"remove_dir of a file", [&] { return nusk::fs::remove_dir(file); }, ENOTDIR},
      {"rename of nothing", [&] { return nusk::fs::rename(dir.join("missing"), dir.join("x")); }, ENOENT},
      {"rename of a directory over a file", [&] { return nusk::fs::rename(empty, file); }, ENOTDIR},
      {"hard_link onto a name in use", [&] { return nusk::fs::hard_link(file, other); }, EEXIST},
      {"soft_link onto a name in use", [&] { return nusk::fs::soft_link("anything", other); }, EEXIST},
      {"hard_link to a directory", [&] { return nusk::fs::hard_link(empty, dir.join("d2")); }, EPERM},
      {"set_permissions of nothing",
       [&] { return nusk::fs::set_permissions(dir.join("missing"), nusk::fs::Permissions::from_mode(0600)); }, ENOENT},
      // The successes, in an order that leaves each one something to do.
      {"hard_link", [&] { return nusk::fs::hard_link(file, dir.join("second")); }, 0},
      {"rename over an existing file", [&] { return nusk::fs::rename(PathBuf(other), std::string(file)); }, 0},
      {"soft_link", [&] { return nusk::fs::soft_link("no/such/target", dir.join("link")); }, 0},
      {"remove_file of a dangling link", [&] { return nusk::fs::remove_file(dir.join("link")); }, 0},
      {"remove_dir", [&] { return nusk::fs::remove_dir(Path(empty)); }, 0},
      {"remove_file", [&] { return nusk::fs::remove_file(dir.join("second")); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_of(c.op()), c.error);
  }
  // "x" was written to "other", so finding it here shows that the rename replaced the old contents
  // "data".
  EXPECT_EQ(contents(file), "x");
  EXPECT_FALSE(present(other));
  EXPECT_FALSE(present(empty));
  EXPECT_FALSE(present(dir.join("second")));
  EXPECT_FALSE(present(dir.join("link")));
  // The refused remove_dir must not have emptied the directory on its way to ENOTEMPTY.
  EXPECT_TRUE(present(full + "/inside"));
}

TEST_F(OperationsTest, LinksShareTheFileAndPointAtTheirText) {
  std::string file = put("file", "data");
  nusk::fs::hard_link(file, dir.join("hard")).unwrap();
  nusk::fs::soft_link("file", dir.join("soft")).unwrap();
  struct stat a, b;
  ASSERT_EQ(::stat(file.c_str(), &a), 0);
  ASSERT_EQ(::stat(dir.join("hard").c_str(), &b), 0);
  // Equal inode numbers and a link count of 2 tell a hard link from a copy with the same contents.
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_EQ(a.st_nlink, 2u);
  // The stored text comes back as written, relative and unresolved. The kernel resolves it against
  // the directory that holds the link, which is why canonicalize of the link ends at the file.
  EXPECT_EQ(nusk::fs::read_link(dir.join("soft")).unwrap(), Path("file"));
  // Both sides are canonicalized because the temporary directory's own path may lead through
  // links.
  EXPECT_EQ(nusk::fs::canonicalize(dir.join("soft")).unwrap(), nusk::fs::canonicalize(file).unwrap());
  EXPECT_EQ(error_of(nusk::fs::read_link(file)), EINVAL);
  // A target that fills the first 256-byte buffer exactly.
  std::string target(256, 't');
  // readlink cuts its result to the buffer without saying so. A count of 256 from a 256-byte
  // buffer may therefore mean a cut text, and the reader has to try again with more room. The
  // target need not exist, since only its text is stored.
  nusk::fs::soft_link(target, dir.join("long")).unwrap();
  PathBuf got = nusk::fs::read_link(dir.join("long")).unwrap();
  EXPECT_EQ(got.as_os_str().as_string_view(), target);
}

TEST_F(OperationsTest, SetPermissionsFollowsLinks) {
  std::string file = put("file");
  ASSERT_EQ(::symlink(file.c_str(), dir.join("link").c_str()), 0);
  nusk::fs::set_permissions(file, nusk::fs::Permissions::from_mode(0604)).unwrap();
  EXPECT_EQ(mode_of(file), 0604u);
  // A mode different from the one set just before proves that this call reached the target through
  // the link.
  nusk::fs::set_permissions(dir.join("link"), nusk::fs::Permissions::from_mode(0640)).unwrap();
  EXPECT_EQ(mode_of(file), 0640u);
}

TEST_F(OperationsTest, CreateDirAndTheBuilder) {
  nusk::fs::create_dir(dir.join("one")).unwrap();
  EXPECT_EQ(nusk::fs::create_dir(dir.join("one")).unwrap_err().kind(), ErrorKind::AlreadyExists);
  EXPECT_EQ(nusk::fs::create_dir(dir.join("no/parent")).unwrap_err().kind(), ErrorKind::NotFound);
  // With a umask of 022 this expects 0777 & ~022 = 0755.
  EXPECT_EQ(mode_of(dir.join("one")), 0777u & ~current_umask());

  nusk::fs::DirBuilder builder;
  // The mode applies to each directory the recursive builder makes, parents included, which the
  // loop below checks level by level.
  builder.recursive(true).mode(0750);
  builder.create(dir.join("a/b/c")).unwrap();
  for (const char* p : {"a", "a/b", "a/b/c"}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(mode_of(dir.join(p)), 0750u & ~current_umask());
  }
  nusk::fs::DirBuilder plain;
  EXPECT_EQ(plain.create(dir.join("x/y")).unwrap_err().kind(), ErrorKind::NotFound);
  // The debug form prints the mode in decimal: the default 0777 is 511, and 0750 is 488.
  EXPECT_EQ(render("{:?}"_f, plain), "DirBuilder { inner: DirBuilder { mode: 511 }, recursive: false }");
  EXPECT_EQ(render("{:?}"_f, builder), "DirBuilder { inner: DirBuilder { mode: 488 }, recursive: true }");
}

TEST_F(OperationsTest, CreateDirAllAcceptsWhatExistsAndReportsWhatBlocks) {
  put("file");
  mkdir("real");
  ASSERT_EQ(::symlink(dir.join("real").c_str(), dir.join("to_real").c_str()), 0);
  ASSERT_EQ(::symlink(dir.join("nowhere").c_str(), dir.join("dangling").c_str()), 0);
  struct Case {
    std::string path;
    int error;
  };
  // An empty path succeeds with nothing to make, and an existing directory is no error. A link to
  // a directory serves as a parent like the directory itself. A regular file gives EEXIST when it
  // is the last component and ENOTDIR when more components follow it.
  const Case cases[] = {
      {"", 0},
      {dir.path(), 0},
      {dir.join("new/chain/of/four"), 0},
      {dir.join("trailing/slash/"), 0},
      {dir.join("dot/./in/./between"), 0},
      {dir.join("to_real/under/a/link"), 0},
      {dir.join("file"), EEXIST},
      {dir.join("file/under/a/file"), ENOTDIR},
      // The link exists, so mkdir refuses it, and it leads nowhere.
      {dir.join("dangling/x"), EEXIST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(error_of(nusk::fs::create_dir_all(c.path)), c.error);
    // The empty path is left out because it names no directory that could be looked up.
    if (c.error == 0 && !c.path.empty()) {
      EXPECT_TRUE(Path(c.path).is_dir());
    }
  }
}

TEST_F(OperationsTest, CreateDirAllRacedByEightThreads) {
  constexpr int THREADS = 8;
  for (int round = 0; round < 20; ++round) {
    // Each round uses a fresh chain of ten levels, so the threads compete for every one of them. A
    // thread may find a level missing and then lose the mkdir to another thread; it must take the
    // resulting EEXIST for success once a directory is there.
    std::string chain = dir.join("r" + std::to_string(round) + "/1/2/3/4/5/6/7/8/9");
    // The barrier holds each thread until all eight have arrived, so that the calls overlap
    // instead of running one after another.
    std::barrier start(THREADS);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
      threads.emplace_back([&] {
        start.arrive_and_wait();
        if (nusk::fs::create_dir_all(chain).is_err()) failures.fetch_add(1);
      });
    }
    // The threads use the barrier, the counter and the chain of this round by reference, so they
    // must finish before the round ends.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0) << "round " << round;
    EXPECT_TRUE(Path(chain).is_dir());
  }
}

TEST_F(OperationsTest, DeepTreesNeedNeitherManyDescriptorsNorStack) {
  // 2000 levels of one-letter names: 4000 bytes, within PATH_MAX when
  // counted from the working directory.
  constexpr int DEPTH = 2000;
  // Relative paths keep the temporary directory's own length out of the PATH_MAX count. This
  // object lives to the end of the test, so its descriptor is already open when DescriptorLimit
  // measures.
  InDirectory here(dir.path());
  std::string chain = "d";
  // Yields 1 + 1999 * 2 = 3999 characters, and the terminating null makes 4000 bytes.
  for (int i = 1; i < DEPTH; ++i) chain += "/d";
  ASSERT_LT(chain.size(), static_cast<size_t>(PATH_MAX));
  nusk::fs::create_dir_all(chain).unwrap();
  ASSERT_TRUE(Path(chain).is_dir());
  // Files on the way down, so every level has work beside its directory.
  for (size_t cut = chain.size(); cut > 0; cut = cut > 400 ? cut - 400 : 0) {
    std::string level = chain.substr(0, cut);
    std::ofstream(level + "/f") << "x";
  }
  {
    // Allows the walk its MAX_OPEN_DIRS directories and two descriptors more. Opening beyond that
    // fails with EMFILE, which makes the unwrap below fail. The inner scope restores the limit
    // before anything else runs.
    DescriptorLimit limit(nusk::sys::unix::fs::MAX_OPEN_DIRS + 2);
    nusk::fs::remove_dir_all("d").unwrap();
  }
  EXPECT_FALSE(present("d"));
}

TEST_F(OperationsTest, RemoveDirAllRemovesTreesButNeverWhatLinksPointAt) {
  std::string outside = mkdir("outside");
  put("outside/keep", "kept");
  std::string root = mkdir("root");
  put("root/f1");
  mkdir("root/sub");
  put("root/sub/f2");
  mkdir("root/sub/deeper");
  put("root/sub/deeper/f3");
  mkdir("root/empty");
  ASSERT_EQ(::mkfifo(dir.join("root/sub/fifo").c_str(), 0600), 0);
  // Both links lead out of the tree. A walk that followed this one and emptied what it found would
  // delete outside/keep, which is checked after the removal.
  ASSERT_EQ(::symlink(outside.c_str(), dir.join("root/link_to_dir").c_str()), 0);
  ASSERT_EQ(::symlink((outside + "/keep").c_str(), dir.join("root/sub/link_to_file").c_str()), 0);
  // A name that is not UTF-8 is just bytes.
  put("root/sub/\xff\xfe");

  nusk::fs::remove_dir_all(root).unwrap();
  EXPECT_FALSE(present(root));
  EXPECT_EQ(contents(outside + "/keep"), "kept");

  // A link at the top goes; the directory it names stays, full.
  ASSERT_EQ(::symlink(outside.c_str(), dir.join("top_link").c_str()), 0);
  nusk::fs::remove_dir_all(dir.join("top_link")).unwrap();
  EXPECT_FALSE(present(dir.join("top_link")));
  EXPECT_EQ(contents(outside + "/keep"), "kept");
  // Named with trailing slashes, which make the kernel follow it, likewise.
  ASSERT_EQ(::symlink(outside.c_str(), dir.join("slash_link").c_str()), 0);
  nusk::fs::remove_dir_all(dir.join("slash_link") + "//").unwrap();
  EXPECT_FALSE(present(dir.join("slash_link")));
  EXPECT_EQ(contents(outside + "/keep"), "kept");

  std::string file = put("plain");
  // The call is for directories and links: a regular file at the top is refused and stays in
  // place.
  EXPECT_EQ(error_of(nusk::fs::remove_dir_all(file)), ENOTDIR);
  EXPECT_TRUE(present(file));
  EXPECT_EQ(error_of(nusk::fs::remove_dir_all(dir.join("missing"))), ENOENT);
  // Removing the link target directly shows that it could have been deleted all along, and that
  // only the links protected it.
  nusk::fs::remove_dir_all(outside).unwrap();
  EXPECT_FALSE(present(outside));
}

TEST_F(OperationsTest, RemoveDirAllNeverLeavesTheTreeWhileItChanges) {
  // A thread swaps directories of the tree for links to a sentinel
  // directory and back, over and over, while the tree is removed. A walk by
  // path loses the sentinel's file through such a link in about one run of
  // ten (measured with that walk in place of the library's).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr int RUNS = 25;
#else
  constexpr int RUNS = 100;
#endif
  constexpr int VICTIMS = 4;
  std::string sentinel = mkdir("sentinel");
  put("sentinel/keep", "kept");
  int failed_runs = 0;
  for (int run = 0; run < RUNS; ++run) {
    std::string root = dir.join("root" + std::to_string(run));
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    std::vector<std::string> victims, hidden;
    // Each parent holds a victim directory to be swapped and ten plain files beside it, which give
    // the walk more entries to handle while the swapper runs.
    for (int k = 0; k < VICTIMS; ++k) {
      std::string parent = root + "/p" + std::to_string(k);
      ASSERT_EQ(::mkdir(parent.c_str(), 0700), 0);
      victims.push_back(parent + "/victim");
      hidden.push_back(parent + "/hidden");
      ASSERT_EQ(::mkdir(victims.back().c_str(), 0700), 0);
      for (int i = 0; i < 10; ++i) {
        std::ofstream(parent + "/a" + std::to_string(i)) << "a";
        std::ofstream(victims.back() + "/v" + std::to_string(i)) << "v";
      }
      // The name the sentinel's file has too.
      std::ofstream(victims.back() + "/keep") << "v";
    }
    // Relaxed order is enough because the flag only ends the loop and publishes no other data;
    // join provides the synchronization.
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      for (int n = 0; !stop.load(std::memory_order_relaxed); ++n) {
        const std::string& v = victims[static_cast<size_t>(n % VICTIMS)];
        const std::string& h = hidden[static_cast<size_t>(n % VICTIMS)];
        // Fails when the victim is not there, for instance once the removal has taken it, and the
        // loop moves on to the next parent. The results of the later steps are ignored for the
        // same reason: the removal may delete any of these names in between.
        if (::rename(v.c_str(), h.c_str()) != 0) continue;
        (void)::symlink(sentinel.c_str(), v.c_str());
        ::usleep(5);
        (void)::unlink(v.c_str());
        (void)::rename(h.c_str(), v.c_str());
        ::usleep(20);
      }
    });
    // An error is a legitimate outcome here, since a name that reappears can leave a directory
    // non-empty. So the result is counted and not unwrapped.
    failed_runs += nusk::fs::remove_dir_all(root).is_err();
    stop.store(true);
    // The join must come before the ASSERT below. That macro returns from the test on failure, and
    // destroying a thread that is still joinable terminates the process.
    swapper.join();
    ASSERT_EQ(contents(sentinel + "/keep"), "kept") << "run " << run;
    // What the swapper kept alive goes by the test's own walk, which never
    // follows a link.
    test_support::remove_tree(root);
  }
  // Either outcome of a run is right; the count shows the race was met.
  RecordProperty("failed_runs", failed_runs);
}

TEST_F(OperationsTest, CopyContentsAndPermissions) {
  // The length, 102407 bytes, is odd, so buffers of any even size end with a partial one. Every
  // 97th byte carries the low bits of its offset, which makes lost or reordered blocks visible
  // among the x's.
  std::string big(100 * 1024 + 7, 'x');
  for (size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>(i);
  struct Case {
    const char* name;
    std::string data;
  };
  const Case cases[] = {{"empty", ""}, {"small", "hello\n"}, {"several buffers", big}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string from = put(std::string("src_") + c.name, c.data);
    ::chmod(from.c_str(), 0640);
    std::string to = dir.join(std::string("dst_") + c.name);
    EXPECT_EQ(nusk::fs::copy(from, to).unwrap(), c.data.size());
    EXPECT_EQ(contents(to), c.data);
    EXPECT_EQ(mode_of(to), 0640u);
  }

  // Holes read as zeros and arrive as bytes.
  std::string sparse = dir.join("sparse");
  int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  // Writing three bytes at offset 1048576 leaves everything before them a hole. The file's length
  // is 1048579, and copy must report that length, not the space allocated on disk.
  ASSERT_EQ(::pwrite(fd, "end", 3, 1 << 20), 3);
  ::close(fd);
  EXPECT_EQ(nusk::fs::copy(sparse, dir.join("sparse_copy")).unwrap(), (1u << 20) + 3);
  EXPECT_EQ(contents(dir.join("sparse_copy")), contents(sparse));

  // An existing destination is cut and takes the source's permissions,
  // whatever the umask says.
  std::string from = put("from", "new");
  ::chmod(from.c_str(), 0604);
  std::string existing = put("existing", "older and longer");
  ::chmod(existing.c_str(), 0600);
  EXPECT_EQ(nusk::fs::copy(from, existing).unwrap(), 3u);
  // Without truncation the three new bytes would only overwrite "old" and leave "newer and
  // longer".
  EXPECT_EQ(contents(existing), "new");
  EXPECT_EQ(mode_of(existing), 0604u);
}

TEST_F(OperationsTest, CopyRefusesWhatIsNoRegularFileAndTheSourceItself) {
  std::string source = put("source", "precious");
  mkdir("a_dir");
  ASSERT_EQ(::symlink(source.c_str(), dir.join("link").c_str()), 0);
  // A hard link has a different path and is no symbolic link, so only comparing the files'
  // identities, not their names, can expose it.
  ASSERT_EQ(::link(source.c_str(), dir.join("hard").c_str()), 0);
  struct Case {
    const char* name;
    std::string from, to;
    ErrorKind kind;
    // Null where the error comes from the operating system; only its kind is compared then.
    const char* message;
  };
  const Case cases[] = {
      {"a directory", dir.join("a_dir"), dir.join("out"), ErrorKind::InvalidInput,
       "the source path is not an existing regular file"},
      {"a device", "/dev/null", dir.join("out"), ErrorKind::InvalidInput,
       "the source path is not an existing regular file"},
      {"the same path", source, source, ErrorKind::InvalidInput, "the source and destination are the same file"},
      {"a link to it", source, dir.join("link"), ErrorKind::InvalidInput,
       "the source and destination are the same file"},
      {"a hard link of it", dir.join("hard"), source, ErrorKind::InvalidInput,
       "the source and destination are the same file"},
      {"nothing", dir.join("missing"), dir.join("out"), ErrorKind::NotFound, nullptr},
      {"into a missing directory", source, dir.join("no/out"), ErrorKind::NotFound, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nusk::io::Error e = nusk::fs::copy(c.from, c.to).unwrap_err();
    EXPECT_EQ(e.kind(), c.kind);
    if (c.message != nullptr) {
      EXPECT_EQ(render("{}"_f, e), c.message);
    }
  }
  // Opening the destination with truncation before noticing that it is the source would have
  // emptied this file.
  EXPECT_EQ(contents(source), "precious");
  // None of the refused sources may leave an empty destination behind, so the source has to be
  // checked before the destination is created.
  EXPECT_FALSE(present(dir.join("out")));
}

TEST_F(OperationsTest, CopyIntoAFifoLeavesItsModeAlone) {
  std::string from = put("from", "through the pipe");
  ::chmod(from.c_str(), 0600);
  std::string fifo = dir.join("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  mode_t before = mode_of(fifo);
  std::string received;
  // Opening a FIFO for writing normally blocks until a reader opens it, so the reader needs its
  // own thread, started before the copy. contents() returns at end of file, which comes when the
  // copy closes its end.
  std::thread reader([&] { received = contents(fifo); });
  EXPECT_EQ(nusk::fs::copy(from, fifo).unwrap(), 16u);
  // The reader writes `received`, so the string may be read only after the join.
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  // The source's 0600 must not be carried over: taking on permissions is for regular files. The
  // mode is compared with the one measured earlier because mkfifo applies the umask.
  EXPECT_EQ(mode_of(fifo), before);
}
