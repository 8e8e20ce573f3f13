// The boxed mutex's set-up and tear-down, kept out of line: every
// Mutex<T> instantiation shares them.

#include "nusk/sys_common/mutex.hpp"

namespace nusk::sys_common::mutex {

// The mutex is initialised only at its final address, inside the box.
MovableMutex::MovableMutex() : inner_(pilv::Box<sys::unix::mutex::Mutex>::make()) { inner_->init(); }

MovableMutex::~MovableMutex() noexcept {
  if (inner_.get() != nullptr) inner_->destroy();
}

}  // namespace nusk::sys_common::mutex
