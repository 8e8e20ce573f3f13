// The boxed reader-writer lock's set-up and tear-down, shared by every
// RwLock<T> instantiation.

#include "nusk/sys_common/rwlock.hpp"

namespace nusk::sys_common::rwlock {

// The static initialiser is a complete initialisation for a pthread rwlock.
MovableRWLock::MovableRWLock() : inner_(pilv::Box<sys::unix::rwlock::RWLock>::make()) {}

MovableRWLock::~MovableRWLock() noexcept {
  if (inner_.get() != nullptr) inner_->destroy();
}

}  // namespace nusk::sys_common::rwlock
