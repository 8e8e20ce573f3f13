// Lazy creation of pthread keys.

#include "nusk/sys_common/thread_local_key.hpp"

#include "nusk/sys_common/util.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/panicking/assert_failed.hpp"

namespace nusk::sys_common::thread_local_key {

namespace {

pthread_key_t create(Dtor dtor) {
  pthread_key_t key = 0;
  vesh::panicking::assert_eq(::pthread_key_create(&key, dtor), 0);
  return key;
}

}  // namespace

vesh::usize StaticKey::lazy_init() {
  // 0 marks a key not created yet, so key 0 itself cannot be used: take a
  // second key, and only then give 0 back, so that it is not handed out
  // again at once.
  pthread_key_t key = create(dtor_);
  if (key == 0) {
    pthread_key_t key2 = create(dtor_);
    (void)::pthread_key_delete(0);
    key = key2;
    if (key == 0) {
      const vesh::str pieces[] = {"assertion failed: key != 0"};
      util::abort(vesh::fmt::Arguments::new_const(pieces));
    }
  }
  vesh::usize expected = 0;
  if (key_.compare_exchange_strong(expected, key, std::memory_order_acq_rel, std::memory_order_acquire))
    return key;
  // Another thread installed its key first.
  (void)::pthread_key_delete(key);
  return expected;
}

Key::Key(Dtor dtor) : key_(create(dtor)) {}

}  // namespace nusk::sys_common::thread_local_key
