// Native threads: `Thread`, the owner of a `pthread_t`, and the operations of
// the calling thread that go straight to the system.
//
//   auto t = nusk::sys::unix::thread::Thread::new_(65536, pilv::FnOnceBox::new_([] { work(); }));
//   if (t.is_ok()) std::move(t).unwrap().join();     // Err: pthread_create's error as an Os io::Error
//
// The stack is at least the C library's minimum for the thread's attributes,
// rounded up to a page where the C library insists. A handle dropped
// without `join` detaches the thread.
#pragma once

#include <pthread.h>
#include <utility>

#include "nusk/io/error.hpp"
#include "pilv/boxed/fn_once.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::sys::unix::thread {

class Thread {
 public:
  // Starts a thread running `main` with a stack of at least `stack` bytes.
  // On failure `main` is destroyed without running and the answer is the
  // error code of pthread_create as an Os error.
  VORN_EXPORT static io::Result<Thread> new_(vesh::usize stack, pilv::FnOnceBox main);

  Thread(Thread&& other) noexcept : id_(other.id_), owned_(std::exchange(other.owned_, false)) {}
  Thread& operator=(Thread&& other) noexcept {
    if (this != &other) {
      detach();
      id_ = other.id_;
      owned_ = std::exchange(other.owned_, false);
    }
    return *this;
  }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread() { detach(); }

  pthread_t id() const { return id_; }
  // Gives up the handle without detaching: the caller joins or detaches.
  pthread_t into_id() && {
    owned_ = false;
    return id_;
  }

  // Waits for the thread to end. Panics with "failed to join thread: {}" and
  // the Display form of pthread_join's error as an Os error.
  VORN_EXPORT void join() &&;

  // Names the calling thread for the system (shown by ps and debuggers;
  // the kernel keeps 15 bytes). Failure is ignored.
  VORN_EXPORT static void set_name(const char* name);
  VORN_EXPORT static void yield_now();
  // Sleeps for `dur`, resuming after every interruption by a signal.
  VORN_EXPORT static void sleep(vesh::time::Duration dur);

 private:
  explicit Thread(pthread_t id) : id_(id), owned_(true) {}
  void detach() {
    if (std::exchange(owned_, false)) (void)::pthread_detach(id_);
  }

  pthread_t id_;
  bool owned_;
};

}  // namespace nusk::sys::unix::thread
