// Definitions of C-library functions that the library's own references bind
// to before the C library's: each counts, may stand in for the kernel, and
// otherwise passes the call on to the next definition.

#include "call_shim.hpp"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

namespace calls {
namespace {

// One counter for each Fn, indexed by the enumerator's value. Fn::Count gives the size, so a new
// function must be listed before it or its index falls outside the array.
std::atomic<int> COUNTS[static_cast<int>(Fn::Count)];
std::atomic<bool> RECORDING{false};
std::atomic<bool> STATX_MISSING{false};
std::atomic<bool> READ_FAKE{false};
// A one-shot error: 0 means none is waiting, and the readdir64 that takes it sets it back to 0.
std::atomic<int> READDIR_ERRNO{0};
// How many recorded unlinkat calls remain up to and including the one that fails; 0 means no
// failure is planned.
std::atomic<int> UNLINKAT_COUNTDOWN{0};
std::atomic<int> UNLINKAT_ERRNO{0};
// The AND of the flags of all recorded openat calls, so a bit survives only if every call had it:
// flags 6 and then 3 leave 2. It starts with all bits set, and still reads ~0 when no call was
// recorded.
std::atomic<int> OPENAT_FLAGS{~0};
std::atomic<Hook> BEFORE_OPENAT{nullptr};
std::atomic<Hook> BEFORE_RMDIRAT{nullptr};
// This and the next two keep the argument of the latest recorded call. reset() does not clear
// them, so they can still hold a value from before it.
int LAST_OPEN_FLAGS = 0;
size_t LAST_READ_COUNT = 0;
int LAST_WRITEV_COUNT = 0;

// Counts the call only while recording is on and returns whether it did. Callers use the result to
// limit argument capture, fakes and hooks to the recorded stretch.
bool note(Fn f) {
  if (!RECORDING.load()) return false;
  COUNTS[static_cast<int>(f)].fetch_add(1);
  return true;
}

// RTLD_NEXT looks past this object for the following definition of the name; calling the function
// by its plain name would come straight back here and recurse. F must match the real signature,
// since the cast checks nothing.
template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

int count(Fn f) { return COUNTS[static_cast<int>(f)].load(); }
int total() {
  int n = 0;
  for (auto& c : COUNTS) n += c.load();
  return n;
}
// Starts a new count but leaves recording, fakes, planned failures and hooks as they were; a test
// has to switch those off itself.
void reset() {
  for (auto& c : COUNTS) c.store(0);
  OPENAT_FLAGS.store(~0);
}
void set_recording(bool on) { RECORDING.store(on); }
int last_open_flags() { return LAST_OPEN_FLAGS; }
size_t last_read_count() { return LAST_READ_COUNT; }
int last_writev_count() { return LAST_WRITEV_COUNT; }
void set_statx_missing(bool on) { STATX_MISSING.store(on); }
void set_read_fake(bool on) { READ_FAKE.store(on); }
void fail_next_readdir(int errno_value) { READDIR_ERRNO.store(errno_value); }
// Makes the nth recorded unlinkat from now fail, 1 being the very next. The error is stored before
// the countdown, so a call that sees the countdown also finds its errno.
void fail_unlinkat(int nth, int errno_value) {
  UNLINKAT_ERRNO.store(errno_value);
  UNLINKAT_COUNTDOWN.store(nth);
}
int all_openat_flags() { return OPENAT_FLAGS.load(); }
void set_before_openat(Hook hook) { BEFORE_OPENAT.store(hook); }
void set_before_rmdirat(Hook hook) { BEFORE_RMDIRAT.store(hook); }

}  // namespace calls

using calls::Fn;

extern "C" {

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  // The caller passes a mode only with these flags, so it must not be read otherwise. O_TMPFILE
  // includes the O_DIRECTORY bit, hence the comparison with the whole mask: a plain directory open
  // must not match.
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  if (calls::note(Fn::Open64)) calls::LAST_OPEN_FLAGS = flags;
  static auto real = calls::next<int (*)(const char*, int, ...)>("open64");
  return real(path, flags, mode);
}

int stat64(const char* path, struct stat64* buf) noexcept {
  calls::note(Fn::Stat64);
  static auto real = calls::next<int (*)(const char*, struct stat64*)>("stat64");
  return real(path, buf);
}

int lstat64(const char* path, struct stat64* buf) noexcept {
  calls::note(Fn::Lstat64);
  static auto real = calls::next<int (*)(const char*, struct stat64*)>("lstat64");
  return real(path, buf);
}

int fstat64(int fd, struct stat64* buf) noexcept {
  calls::note(Fn::Fstat64);
  static auto real = calls::next<int (*)(int, struct stat64*)>("fstat64");
  return real(fd, buf);
}

int fstatat64(int dirfd, const char* path, struct stat64* buf, int flags) noexcept {
  calls::note(Fn::Fstatat64);
  static auto real = calls::next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
  return real(dirfd, path, buf, flags);
}

long syscall(long number, ...) noexcept {
  va_list ap;
  va_start(ap, number);
  long a[6];
  for (long& x : a) x = va_arg(ap, long);
  va_end(ap);
  // Only statx is counted here; other system calls pass through unrecorded. ENOSYS is the answer
  // of a kernel that lacks the call, and it is given whether or not recording is on.
  if (number == SYS_statx) {
    calls::note(Fn::Statx);
    if (calls::STATX_MISSING.load()) {
      errno = ENOSYS;
      return -1;
    }
  }
  static auto real = calls::next<long (*)(long, ...)>("syscall");
  return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

DIR* opendir(const char* path) {
  calls::note(Fn::Opendir);
  static auto real = calls::next<DIR* (*)(const char*)>("opendir");
  return real(path);
}

struct dirent64* readdir64(DIR* dir) {
  calls::note(Fn::Readdir64);
  // exchange takes the error and clears it in one step, so it is delivered once, with recording on
  // or off. A null result alone also means the end of the directory; errno tells the two apart.
  if (int e = calls::READDIR_ERRNO.exchange(0)) {
    errno = e;
    return nullptr;
  }
  static auto real = calls::next<struct dirent64* (*)(DIR*)>("readdir64");
  return real(dir);
}

ssize_t readlink(const char* path, char* buf, size_t len) noexcept {
  calls::note(Fn::Readlink);
  static auto real = calls::next<ssize_t (*)(const char*, char*, size_t)>("readlink");
  return real(path, buf, len);
}

int fcntl(int fd, int cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  long arg = va_arg(ap, long);
  va_end(ap);
  calls::note(Fn::Fcntl);
  static auto real = calls::next<int (*)(int, int, ...)>("fcntl");
  return real(fd, cmd, arg);
}

ssize_t read(int fd, void* buf, size_t count) {
  if (calls::note(Fn::Read)) {
    calls::LAST_READ_COUNT = count;
    // Returning 0 reads as end of file and leaves buf untouched. Reads made while recording is off
    // still reach the real function.
    if (calls::READ_FAKE.load()) return 0;
  }
  static auto real = calls::next<ssize_t (*)(int, void*, size_t)>("read");
  return real(fd, buf, count);
}

ssize_t pread64(int fd, void* buf, size_t count, off64_t offset) {
  if (calls::note(Fn::Pread64)) {
    calls::LAST_READ_COUNT = count;
    if (calls::READ_FAKE.load()) return 0;
  }
  static auto real = calls::next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
  return real(fd, buf, count, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  if (calls::note(Fn::Writev)) calls::LAST_WRITEV_COUNT = count;
  static auto real = calls::next<ssize_t (*)(int, const struct iovec*, int)>("writev");
  return real(fd, iov, count);
}

// One path, passed on.
#define CALLS_PASS_ON_1(fn, tag, ret, T1)                                 \
  ret fn(T1 a) noexcept {                                                 \
    calls::note(Fn::tag);                                                 \
    static auto real = calls::next<ret (*)(T1)>(#fn);                     \
    return real(a);                                                       \
  }
// The name is used twice: as the function defined and, through #fn, as the symbol looked up. Each
// expansion has its own static pointer, so the lookup runs once per function.
#define CALLS_PASS_ON_2(fn, tag, ret, T1, T2)                             \
  ret fn(T1 a, T2 b) noexcept {                                           \
    calls::note(Fn::tag);                                                 \
    static auto real = calls::next<ret (*)(T1, T2)>(#fn);                 \
    return real(a, b);                                                    \
  }

CALLS_PASS_ON_1(unlink, Unlink, int, const char*)
CALLS_PASS_ON_1(rmdir, Rmdir, int, const char*)
CALLS_PASS_ON_2(rename, Rename, int, const char*, const char*)
CALLS_PASS_ON_2(link, Link, int, const char*, const char*)
CALLS_PASS_ON_2(symlink, Symlink, int, const char*, const char*)
CALLS_PASS_ON_2(chmod, Chmod, int, const char*, mode_t)
CALLS_PASS_ON_2(mkdir, Mkdir, int, const char*, mode_t)
CALLS_PASS_ON_2(realpath, Realpath, char*, const char*, char*)
CALLS_PASS_ON_1(chdir, Chdir, int, const char*)
CALLS_PASS_ON_2(getcwd, Getcwd, char*, char*, size_t)
CALLS_PASS_ON_1(getenv, Getenv, char*, const char*)
CALLS_PASS_ON_1(unsetenv, Unsetenv, int, const char*)

int setenv(const char* name, const char* value, int overwrite) noexcept {
  calls::note(Fn::Setenv);
  static auto real = calls::next<int (*)(const char*, const char*, int)>("setenv");
  return real(name, value, overwrite);
}

int openat(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  if (calls::note(Fn::Openat)) {
    calls::OPENAT_FLAGS.fetch_and(flags);
    // The hook runs before the real open, so it can change what the path refers to in between.
    // Recording is still on, so an openat made inside the hook is counted and calls the hook
    // again.
    if (calls::Hook hook = calls::BEFORE_OPENAT.load()) hook(path);
  }
  static auto real = calls::next<int (*)(int, const char*, int, ...)>("openat");
  return real(dirfd, path, flags, mode);
}

int unlinkat(int dirfd, const char* path, int flags) noexcept {
  if (calls::note(Fn::Unlinkat)) {
    // The first test keeps an idle 0 from going negative. With a countdown of 3, two calls lower
    // it to 1 and go on; the third gets 1 back from fetch_sub, fails without removing anything and
    // leaves 0.
    if (calls::UNLINKAT_COUNTDOWN.load() > 0 && calls::UNLINKAT_COUNTDOWN.fetch_sub(1) == 1) {
      errno = calls::UNLINKAT_ERRNO.load();
      return -1;
    }
    // Only directory removals reach the hook, just before the real call; one chosen to fail above
    // has already returned.
    if ((flags & AT_REMOVEDIR) != 0)
      if (calls::Hook hook = calls::BEFORE_RMDIRAT.load()) hook(path);
  }
  static auto real = calls::next<int (*)(int, const char*, int)>("unlinkat");
  return real(dirfd, path, flags);
}

}  // extern "C"
