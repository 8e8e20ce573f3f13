// The per-thread key cell behind RandomState.

#include "nusk/collections/hash/map/random_state.hpp"

#include "nusk/sys/unix/rand.hpp"

namespace nusk::collections::hash::map {

VORN_THREAD_LOCAL(Keys, KEYS, [] {
  auto [k0, k1] = sys::unix::rand::hashmap_random_keys();
  return Keys{k0, k1};
}());

}  // namespace nusk::collections::hash::map
