// The time module `nusk::time`: `Duration`, the monotonic clock `Instant`
// and the wall clock `SystemTime`.
//
//   nusk::time::Instant start = nusk::time::Instant::now();
//   nusk::thread::sleep(nusk::time::Duration::from_millis(5));
//   nusk::time::Duration took = start.elapsed();        // at least 5 ms
//   auto since = nusk::time::SystemTime::now().duration_since(nusk::time::UNIX_EPOCH);
//
// `Duration` is the freestanding layer's (vesh/time/duration.hpp); the
// clocks are this layer's (nusk/time/instant.hpp, nusk/time/system_time.hpp).
#pragma once

#include "nusk/time/instant.hpp"
#include "nusk/time/system_time.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::time {
using vesh::time::Duration;
}  // namespace nusk::time
