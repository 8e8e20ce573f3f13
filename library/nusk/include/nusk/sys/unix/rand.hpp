// Random bytes from the kernel, for the keys of hash tables.
//
//   vesh::u8 buffer[16];
//   nusk::sys::unix::rand::fill_bytes(vesh::Slice<vesh::u8>(buffer));
//   auto [k0, k1] = nusk::sys::unix::rand::hashmap_random_keys();
//
// `fill_bytes` asks the `getrandom` system call without blocking. While the
// kernel's pool is not ready yet (early in boot) that request reads
// "/dev/urandom" instead; a kernel without the call (or a sandbox that
// forbids it) marks it unavailable for the rest of the process, and every
// later request reads "/dev/urandom". Any other failure panics: a hash table
// must not silently run on predictable keys. The file is opened close-on-exec
// and closed again before returning, also when a read fails.
#pragma once

#include <atomic>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::sys::unix::rand {

// Fills `buffer` with random bytes. Panics with "unexpected getrandom error:
// {errno}", "failed to open /dev/urandom: {error:?}" or "failed to read
// /dev/urandom: {error:?}".
VORN_EXPORT void fill_bytes(vesh::Slice<vesh::u8> buffer);

// Two keys from 16 fresh random bytes: the first 8 (little-endian) and the
// next 8.
VORN_EXPORT std::pair<vesh::u64, vesh::u64> hashmap_random_keys();

namespace detail {

// What `fill_bytes` uses, replaceable for tests.
struct Source {
  // As the system call: the count filled, or -1 with errno set.
  vesh::isize (*getrandom)(vesh::u8* buffer, vesh::usize len, unsigned flags);
  // The fallback file.
  const char* urandom_path;
  // Set once the call turned out to be unavailable; never cleared.
  std::atomic<bool>* unavailable;
};

VORN_EXPORT void fill_bytes_from(vesh::Slice<vesh::u8> buffer, const Source& source);

}  // namespace detail

}  // namespace nusk::sys::unix::rand
