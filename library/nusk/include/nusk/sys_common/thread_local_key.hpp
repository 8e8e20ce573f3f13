// Operating-system thread-local keys: `StaticKey`, a pthread key created on
// first use, usable as a constant-initialised static, and `Key`, one created
// at once.
//
//   constinit nusk::sys_common::thread_local_key::StaticKey LIST{&free_list};
//   LIST.set(list);        // this thread's value
//   void* mine = LIST.get();
//
// A key's destructor runs at thread exit for each thread whose value is not
// null. Key 0 is a valid pthread key but means "not created yet" here, so a
// creation that yields 0 is replaced by a second key; should that be 0 too,
// the process ends with the fatal runtime error "assertion failed: key != 0".
// Keys are never deleted: a value may outlive every user of the key.
#pragma once

#include <atomic>
#include <pthread.h>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys_common::thread_local_key {

using Dtor = void (*)(void* value);

class StaticKey {
 public:
  constexpr explicit StaticKey(Dtor dtor) : key_(0), dtor_(dtor) {}
  StaticKey(const StaticKey&) = delete;
  StaticKey& operator=(const StaticKey&) = delete;

  // The pthread key, created by the first caller.
  pthread_key_t key() {
    vesh::usize k = key_.load(std::memory_order_acquire);
    if (VORN_LIKELY(k != 0)) return static_cast<pthread_key_t>(k);
    return static_cast<pthread_key_t>(lazy_init());
  }
  void* get() { return ::pthread_getspecific(key()); }
  void set(void* value) { (void)::pthread_setspecific(key(), value); }

 private:
  VORN_EXPORT vesh::usize lazy_init();

  std::atomic<vesh::usize> key_;
  Dtor dtor_;
};

class Key {
 public:
  // Panics with an equality assertion when the C library refuses.
  VORN_EXPORT explicit Key(Dtor dtor);
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  pthread_key_t key() const { return key_; }
  void* get() const { return ::pthread_getspecific(key_); }
  void set(void* value) const { (void)::pthread_setspecific(key_, value); }

 private:
  pthread_key_t key_;
};

}  // namespace nusk::sys_common::thread_local_key
