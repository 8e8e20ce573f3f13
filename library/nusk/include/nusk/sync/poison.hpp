// The poisoning errors as the public locks answer them:
//
//   nusk::sync::LockResult<MutexGuard<int>> r = m.lock();   // Err(PoisonError) when poisoned
//   nusk::sync::TryLockResult<MutexGuard<int>> t = m.try_lock();
//   if (t.is_err() && t.unwrap_err().is_would_block()) { ... }
//
// See nusk/sys_common/poison.hpp for when a lock is poisoned.
#pragma once

#include "nusk/sys_common/poison.hpp"

namespace nusk::sync {

using sys_common::poison::LockResult;
using sys_common::poison::PoisonError;
using sys_common::poison::TryLockError;
using sys_common::poison::TryLockResult;
using sys_common::poison::WouldBlock;

}  // namespace nusk::sync
