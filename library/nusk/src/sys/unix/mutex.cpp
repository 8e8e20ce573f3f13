// Initialisation of the mutexes with an attribute object.

#include "nusk/sys/unix/mutex.hpp"

#include "vesh/panicking/assert_failed.hpp"

namespace nusk::sys::unix::mutex {

namespace {

// The pthread calls return an error number instead of setting errno, so anything but 0 panics
// here. The attribute object is needed only while the mutex is being initialised; destroying it
// afterwards does not affect the mutex.
void init_with_type(pthread_mutex_t* mutex, int type) {
  pthread_mutexattr_t attr;
  vesh::panicking::assert_eq(::pthread_mutexattr_init(&attr), 0);
  vesh::panicking::assert_eq(::pthread_mutexattr_settype(&attr, type), 0);
  vesh::panicking::assert_eq(::pthread_mutex_init(mutex, &attr), 0);
  vesh::panicking::assert_eq(::pthread_mutexattr_destroy(&attr), 0);
}

}  // namespace

// With the normal type, a second lock by the owning thread deadlocks; with the default type it
// would be undefined behaviour.
void Mutex::init() { init_with_type(&inner_, PTHREAD_MUTEX_NORMAL); }

void ReentrantMutex::init() { init_with_type(&inner_, PTHREAD_MUTEX_RECURSIVE); }

}  // namespace nusk::sys::unix::mutex
