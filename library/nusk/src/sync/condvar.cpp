// The condition variable's non-generic part: set-up, binding to its mutex,
// and the waits that every Condvar::wait instantiation calls.

#include "nusk/sync/condvar.hpp"

#include "vesh/panicking.hpp"

namespace nusk::sync {

// The pthread object is initialised only at its final address, in the box.
Condvar::Condvar() : inner_(pilv::Box<sys::unix::condvar::Condvar>::make()), mutex_(0) { inner_->init(); }

Condvar::~Condvar() noexcept {
  if (inner_.get() != nullptr) inner_->destroy();
}

// A pthread condition variable waited on with two mutexes at once is
// undefined behaviour; binding it to the first one turns that into a panic.
// The boxed mutex's address is stable, so a moved Mutex stays the same one.
void Condvar::verify(const sys_common::mutex::MovableMutex& mutex) const {
  vesh::usize addr = reinterpret_cast<vesh::usize>(&mutex.raw());
  vesh::usize expected = 0;
  if (mutex_.compare_exchange_strong(expected, addr, std::memory_order_seq_cst) || expected == addr) return;
  vesh::panicking::panic("attempted to use a condition variable with two mutexes");
}

void Condvar::wait_raw(const sys_common::mutex::MovableMutex& mutex) const {
  verify(mutex);
  inner_->wait(mutex.raw());
}

bool Condvar::wait_timeout_raw(const sys_common::mutex::MovableMutex& mutex, vesh::time::Duration dur) const {
  verify(mutex);
  return inner_->wait_timeout(mutex.raw(), dur);
}

}  // namespace nusk::sync
