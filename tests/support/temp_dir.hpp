// File-system fixtures: a fresh temporary directory per test, removed with
// everything in it, and the check that a test leaves no descriptor open.
//
//   class FileTest : public test_support::FsTest {};
//   TEST_F(FileTest, Writes) {
//     std::string p = dir.join("a.txt");    // inside this test's own directory
//     ...
//   }                                       // fails if a descriptor was left open
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

namespace test_support {

// The descriptors open in this process, without the one used to list them.
inline std::set<int> open_fds() {
  std::set<int> fds;
  DIR* d = ::opendir("/proc/self/fd");
  if (d == nullptr) return fds;
  int own = ::dirfd(d);
  while (struct dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    int fd = std::atoi(e->d_name);
    if (fd != own) fds.insert(fd);
  }
  ::closedir(d);
  return fds;
}

inline bool has_cloexec(int fd) {
  int flags = ::fcntl(fd, F_GETFD);
  return flags != -1 && (flags & FD_CLOEXEC) != 0;
}

// Removes `path` and everything below it, children first, never following
// a symbolic link; a directory made read-only is opened up again so its
// entries can go.
inline void remove_tree(const std::string& path) {
  ::chmod(path.c_str(), 0700);
  ::nftw(
      path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/nusk-test-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    path_ = tmpl;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() { remove_tree(path_); }

  const std::string& path() const { return path_; }
  std::string join(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Each test gets its own directory, and must close what it opens.
class FsTest : public ::testing::Test {
 protected:
  void SetUp() override { fds_before_ = open_fds(); }
  void TearDown() override { EXPECT_EQ(open_fds(), fds_before_) << "a descriptor was left open"; }

  TempDir dir;

 private:
  std::set<int> fds_before_;
};

}  // namespace test_support
