// `DefaultHasher`: the hasher of the library's hash tables, SipHash-1-3.
//
//   nusk::collections::hash::map::DefaultHasher h;   // keys 0 and 0
//   vesh::hash::Hash<vesh::str>::hash("key", h);
//   vesh::u64 digest = h.finish();   // the same in every process and on every run
//
// Made with the keys 0 and 0 it is deterministic, for hashes that must
// agree between processes; a table gets its hashers from a `RandomState`
// instead, with secret keys. Debug: "DefaultHasher(SipHasher13 { hasher:
// Hasher { length: 0, .. } })", never the keys.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/hash/sip.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::collections::hash::map {

class DefaultHasher {
 public:
  constexpr DefaultHasher() : inner_(vesh::hash::sip::SipHasher13::new_with_keys(0, 0)) {}
  static constexpr DefaultHasher new_() { return DefaultHasher(); }
  constexpr explicit DefaultHasher(vesh::hash::sip::SipHasher13 inner) : inner_(inner) {}

  VORN_INLINE void write(vesh::Slice<const vesh::u8> bytes) noexcept { inner_.write(bytes); }
  VORN_INLINE void write_u8(vesh::u8 x) noexcept { inner_.write_u8(x); }
  VORN_INLINE void write_u16(vesh::u16 x) noexcept { inner_.write_u16(x); }
  VORN_INLINE void write_u32(vesh::u32 x) noexcept { inner_.write_u32(x); }
  VORN_INLINE void write_u64(vesh::u64 x) noexcept { inner_.write_u64(x); }
  VORN_INLINE void write_usize(vesh::usize x) noexcept { inner_.write_usize(x); }
  VORN_INLINE vesh::u64 finish() const noexcept { return inner_.finish(); }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_tuple("DefaultHasher").field(inner_).finish();
  }

 private:
  vesh::hash::sip::SipHasher13 inner_;
};

}  // namespace nusk::collections::hash::map
