// Helpers of the lock tests: the Debug and Display text of a value, and a
// simulated panic.
#pragma once

#include <string>

#include "nusk/panicking/panic_count.hpp"
#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"

namespace sync_test {

template <vesh::fmt::FixedString S, class... Args>
std::string render(const vesh::fmt::FormatString<S>& fs, const Args&... args) {
  test_support::StringSink sink;
  (void)vesh::fmt::write(sink, fs, args...);
  return sink.text;
}

// Raises this thread's panic count for its lifetime, as a panic in flight
// does, so that guards dropped meanwhile see a panicking thread without a
// real unwind. While panics abort the process this is the only way to reach
// the poisoning paths; once they unwind, a test can also panic for real in a
// spawned thread that holds a guard and check the lock after joining it.
struct SimulatedPanic {
  SimulatedPanic() { nusk::panicking::panic_count::increase(); }
  ~SimulatedPanic() { nusk::panicking::panic_count::decrease(); }
  SimulatedPanic(const SimulatedPanic&) = delete;
  SimulatedPanic& operator=(const SimulatedPanic&) = delete;
};

// Drops `guard` as unwinding would: during a panic that began after the lock
// was taken. This poisons the lock.
template <class G>
void drop_while_panicking(G guard) {
  SimulatedPanic panic;
  G dropped = static_cast<G&&>(guard);
}

}  // namespace sync_test
