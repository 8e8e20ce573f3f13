// `RandomState`: the secret keys of one hash table, the maker of its hashers.
//
//   nusk::collections::hash::map::RandomState s;            // new keys
//   vesh::u64 h = vesh::hash::hash_one(s, vesh::str("key"));
//   RandomState copy = s;                                   // the same keys: the same hashes
//
// Outside input cannot be chosen to collide in a table whose keys it does
// not know, so tables keyed by a RandomState (the default of
// nusk::collections::HashMap) resist flooding. Each thread draws 16 random
// bytes from the kernel on its first RandomState (the key cell, KEYS); each
// new state then takes the cell's keys and advances the cell's first key by
// one, so two states never share keys, even on one thread, and making one
// costs no system call. Debug: "RandomState { .. }": the keys are never
// shown.
#pragma once

#include "nusk/collections/hash/map/default_hasher.hpp"
#include "nusk/thread/local.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/hash/sip.hpp"
#include "vesh/primitives.hpp"

namespace nusk::collections::hash::map {

// A thread's pair of keys, filled with random bytes on the thread's first use.
struct Keys {
  vesh::u64 k0;
  vesh::u64 k1;
};
extern VORN_EXPORT const nusk::thread::LocalKey<Keys> KEYS;

class RandomState {
 public:
  RandomState() {
    KEYS.with([this](Keys& keys) {
      k0_ = keys.k0;
      k1_ = keys.k1;
      keys.k0 += 1;
    });
  }
  static RandomState new_() { return RandomState(); }

  DefaultHasher build_hasher() const noexcept {
    return DefaultHasher(vesh::hash::sip::SipHasher13::new_with_keys(k0_, k1_));
  }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.debug_struct("RandomState").finish_non_exhaustive(); }

 private:
  vesh::u64 k0_;
  vesh::u64 k1_;
};

}  // namespace nusk::collections::hash::map
