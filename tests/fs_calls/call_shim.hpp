// Counters of the C-library calls this program stands in for, and the
// faults it can put in their place.
//
//   calls::Recording r;               // counts from here to the end of the scope
//   ... library operation ...
//   EXPECT_EQ(r.total(), 0);          // nothing reached the C library
//   EXPECT_EQ(calls::count(calls::Fn::Statx), 1);
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace calls {

enum class Fn {
  Open64,
  Stat64,
  Lstat64,
  Fstat64,
  Fstatat64,
  Statx,  // statx through syscall()
  Opendir,
  Readdir64,
  Readlink,
  Fcntl,
  Read,
  Pread64,
  Writev,
  Unlink,
  Rmdir,
  Rename,
  Link,
  Symlink,
  Chmod,
  Mkdir,
  Realpath,
  Openat,
  Unlinkat,
  Chdir,
  Getcwd,
  Getenv,
  Setenv,
  Unsetenv,
  Count
};

// Counts since the last reset, of calls made while recording.
int count(Fn f);
int total();
void reset();
void set_recording(bool on);

// The flags of the last open64, the count of the last read and the buffer
// count of the last writev that were recorded.
int last_open_flags();
size_t last_read_count();
int last_writev_count();

// Stand-ins: statx fails with ENOSYS as on an old kernel; read returns 0
// without reading; the next readdir64 fails with `errno_value`; the
// `nth` unlinkat from now on (1 is the next) fails with `errno_value`.
void set_statx_missing(bool on);
void set_read_fake(bool on);
void fail_next_readdir(int errno_value);
void fail_unlinkat(int nth, int errno_value);

// The flags of every openat recorded, and-ed together.
int all_openat_flags();

// Called with the name before each openat, and before each unlinkat with
// AT_REMOVEDIR, while recording; it may change the file system there, in
// the window between the library's listing and its call. Null for none.
using Hook = void (*)(const char* name);
void set_before_openat(Hook hook);
void set_before_rmdirat(Hook hook);

class Recording {
 public:
  Recording() {
    reset();
    set_recording(true);
  }
  ~Recording() { set_recording(false); }
  int total() const { return calls::total(); }
};

}  // namespace calls
