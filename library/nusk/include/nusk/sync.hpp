// Everything of synchronisation in one include: the shared box `Arc`, the
// locks (`Mutex`, `RwLock`), `Condvar`, `Barrier`, `Once`, the poisoning
// errors and the channels of `nusk::sync::mpsc`.
//
//   #include "nusk/sync.hpp"
//   auto shared = nusk::sync::make_arc<nusk::sync::Mutex<int>>(0);
//   *shared->lock().unwrap() += 1;
#pragma once

#include "nusk/sync/arc.hpp"
#include "nusk/sync/barrier.hpp"
#include "nusk/sync/condvar.hpp"
#include "nusk/sync/mpsc.hpp"
#include "nusk/sync/mutex.hpp"
#include "nusk/sync/once.hpp"
#include "nusk/sync/poison.hpp"
#include "nusk/sync/rwlock.hpp"
