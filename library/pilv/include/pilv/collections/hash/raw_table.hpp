// `RawTable<T>`: the open-addressing table under HashMap and HashSet, in the
// SwissTable layout: one block holding the elements and, after them, one
// control byte per bucket (see pilv/collections/hash/group.hpp).
//
//   RawTable<Item> t;
//   auto hasher = [&](const Item& item) { return hash_of(item.key); };
//   if (Item* found = t.find(h, [&](const Item& item) { return item.key == key; })) ...
//   t.insert_new(h, hasher, key, value);   // known absent; grows through `hasher`
//   t.erase(found);
//
// A lookup starts at the group of bucket `hash & mask` and walks groups by
// triangular steps (16, 32, 48, ... buckets further), which visit every
// group of a power-of-two table; it stops at the first group with an EMPTY
// byte. The control bytes are followed by a copy of the first 16, so a group
// may start at any bucket. At most 7/8 of the buckets are used (all but one
// in tables of fewer than 16), so every walk meets an EMPTY byte. A removed
// element leaves a tombstone (DELETED) only where some walk may have passed
// it on the way to another; growth or a rebuild at the same size clears them.
//
// The table calls code it does not control: the hasher, and the element's
// constructors and destructor. When one of them throws or panics, the table
// stays valid and leaks nothing. Growth hashes every element before it moves
// any when hashing may throw, and copies rather than moves elements whose
// move may throw, so a failed growth leaves the table as it was. The empty
// table allocates nothing.
#pragma once

#include <bit>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "pilv/alloc/global.hpp"
#include "pilv/collections/hash/group.hpp"
#include "pilv/raw_vec.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace pilv::collections::hash {

using vesh::u64;
using vesh::u8;
using vesh::usize;

// The control bytes of every table that has no block of its own: all
// EMPTY, never written.
alignas(Group::WIDTH) inline constexpr u8 EMPTY_GROUP[Group::WIDTH] = {
    EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY};

// How many elements a table with `bucket_mask + 1` buckets holds.
constexpr usize bucket_mask_to_capacity(usize bucket_mask) {
  return bucket_mask < 8 ? bucket_mask : ((bucket_mask + 1) / 8) * 7;
}

// The number of buckets for at least `capacity` elements (capacity > 0);
// None when it would not fit a machine word.
constexpr vesh::Option<usize> capacity_to_buckets(usize capacity) {
  if (capacity < 8) return capacity < 4 ? usize{4} : usize{8};
  usize scaled;
  if (__builtin_mul_overflow(capacity, usize{8}, &scaled)) return vesh::None;
  usize adjusted = scaled / 7;
  if (adjusted > (usize{1} << 62)) return vesh::None;
  return std::bit_ceil(adjusted);
}

// Walks the full buckets of a table, a group of control bytes at a time.
template <class T>
class RawIter {
 public:
  constexpr RawIter() : ctrl_(nullptr), data_(nullptr), current_(0), items_left_(0) {}
  RawIter(const u8* ctrl, T* slots, usize items) : ctrl_(ctrl), data_(slots), current_(0), items_left_(items) {
    if (items != 0) current_ = Group::load_aligned(ctrl).match_full();
  }

  // The next element, or null after the last.
  VORN_INLINE T* next() {
    if (items_left_ == 0) return nullptr;
    while (!current_.any()) {
      ctrl_ += Group::WIDTH;
      data_ += Group::WIDTH;
      current_ = Group::load_aligned(ctrl_).match_full();
    }
    usize index = current_.lowest();
    current_.remove_lowest();
    --items_left_;
    return data_ + index;
  }
  usize len() const { return items_left_; }

 private:
  const u8* ctrl_;  // the current group's first control byte
  T* data_;         // the current group's first bucket
  BitMask current_;
  usize items_left_;
};

template <class T>
class RawTable {
 public:
  constexpr RawTable() noexcept
      : ctrl_(const_cast<u8*>(EMPTY_GROUP)), slots_(nullptr), bucket_mask_(0), items_(0), growth_left_(0) {}

  // Room for at least `capacity` elements; panics with "capacity overflow"
  // when that cannot be expressed.
  static RawTable with_capacity(usize capacity) {
    if (capacity == 0) return RawTable();
    vesh::Option<usize> buckets = capacity_to_buckets(capacity);
    if (buckets.is_none()) raw_vec::capacity_overflow();
    return allocate(*buckets);
  }

  RawTable(RawTable&& other) noexcept : RawTable() { swap(other); }
  RawTable& operator=(RawTable&& other) noexcept {
    if (this != &other) {
      RawTable old(std::move(*this));
      swap(other);
    }
    return *this;
  }
  // A copy of every element at the same bucket, with the same control
  // bytes, so a copy of the hasher finds them where they are.
  RawTable(const RawTable& other) : RawTable() {
    if (other.is_unallocated()) return;
    RawTable out = allocate(other.buckets());
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memcpy(static_cast<void*>(out.slots_), static_cast<const void*>(other.slots_), other.buckets() * sizeof(T));
    } else {
      // Each control byte follows its element, so a copy that throws leaves
      // `out` holding exactly the copies made, which its destructor ends.
      RawIter<T> it = other.iter();
      while (const T* src = it.next()) {
        usize index = static_cast<usize>(src - other.slots_);
        new (out.slots_ + index) T(*src);
        out.set_ctrl(index, other.ctrl_[index]);
        ++out.items_;
      }
    }
    std::memcpy(out.ctrl_, other.ctrl_, other.buckets() + Group::WIDTH);
    out.items_ = other.items_;
    out.growth_left_ = other.growth_left_;
    swap(out);
  }
  RawTable& operator=(const RawTable& other) {
    if (this != &other) {
      RawTable copy(other);
      swap(copy);
    }
    return *this;
  }
  ~RawTable() {
    if (is_unallocated()) return;
    drop_elements();
    free_block();
  }

  void swap(RawTable& other) noexcept {
    std::swap(ctrl_, other.ctrl_);
    std::swap(slots_, other.slots_);
    std::swap(bucket_mask_, other.bucket_mask_);
    std::swap(items_, other.items_);
    std::swap(growth_left_, other.growth_left_);
  }

  usize len() const { return items_; }
  usize buckets() const { return is_unallocated() ? 0 : bucket_mask_ + 1; }
  // How many elements fit before the table grows.
  usize capacity() const { return items_ + growth_left_; }

  // The element with `hash` for which `eq` is true, or null.
  template <class Eq>
  VORN_INLINE T* find(u64 hash, Eq&& eq) const {
    u8 tag = h2(hash);
    usize pos = static_cast<usize>(hash) & bucket_mask_;
    // The element sought is most often in the first bucket or one of the
    // next few. Asking for their memory now, beside the control bytes,
    // turns two cache misses that follow each other (the group, then the
    // element it points to) into two at once; a lookup that finds nothing
    // pays the needless fetch, and an insertion writes there anyway.
    __builtin_prefetch(slots_ + pos);
    usize stride = 0;
    for (;;) {
      Group group = Group::load(ctrl_ + pos);
      for (BitMask m = group.match_byte(tag); m.any(); m.remove_lowest()) {
        usize index = (pos + m.lowest()) & bucket_mask_;
        T* slot = slots_ + index;
        if (VORN_LIKELY(eq(static_cast<const T&>(*slot)))) return slot;
      }
      if (VORN_LIKELY(group.match_empty().any())) return nullptr;
      stride += Group::WIDTH;
      pos = (pos + stride) & bucket_mask_;
    }
  }

  // Constructs a new element from `args` for `hash`; the caller has checked
  // that no equal element is there. Grows through `hasher` first when the
  // table is full. A constructor that throws leaves the table as it was
  // (grown, perhaps).
  template <class Hasher, class... A>
  VORN_INLINE T& insert_new(u64 hash, Hasher&& hasher, A&&... args) {
    usize index = find_insert_slot(hash);
    if (VORN_UNLIKELY(growth_left_ == 0 && ctrl_[index] == EMPTY)) {
      reserve_rehash(1, hasher);
      index = find_insert_slot(hash);
    }
    T* slot = slots_ + index;
    new (slot) T(std::forward<A>(args)...);
    record_insert_at(index, hash);
    return *slot;
  }

  // Removes `element` (a live element of this table) and destroys it. The
  // table no longer counts it before its destructor runs.
  void erase(T* element) {
    mark_erased(static_cast<usize>(element - slots_));
    element->~T();
  }

  // Makes room for `additional` more elements without further growth.
  template <class Hasher>
  void reserve(usize additional, Hasher&& hasher) {
    if (additional > growth_left_) reserve_rehash(additional, hasher);
  }

  // Shrinks the block to the smallest that holds the larger of the length
  // and `min_capacity`; an empty table with no minimum gives its block up.
  template <class Hasher>
  void shrink_to(usize min_capacity, Hasher&& hasher) {
    usize wanted = items_ > min_capacity ? items_ : min_capacity;
    if (wanted == 0) {
      RawTable empty;
      swap(empty);
      return;
    }
    vesh::Option<usize> buckets = capacity_to_buckets(wanted);
    if (buckets.is_some() && *buckets < this->buckets()) resize(wanted, hasher);
  }

  // Destroys every element; the block stays.
  void clear() {
    if (items_ == 0) return;
    // A destructor that panics still leaves an empty table: the others are
    // destroyed while the panic unwinds, then the bytes are reset.
    struct Reset {
      RawTable* table;
      ~Reset() { table->reset_ctrl(); }
    } reset{this};
    drop_elements();
  }

  RawIter<T> iter() const { return RawIter<T>(ctrl_, slots_, items_); }

  // For a drain: forgets every element without destroying any; the caller
  // has moved them out or destroys them itself.
  void forget_elements() {
    if (items_ != 0) reset_ctrl();
  }

  // Destroys the elements that `it` has not reached.
  static void drop_from(RawIter<T>& it) {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      struct Rest {
        RawIter<T>* it;
        ~Rest() {
          while (T* p = it->next()) p->~T();
        }
      } rest{&it};
      while (T* p = it.next()) p->~T();
    }
  }

 private:
  bool is_unallocated() const { return bucket_mask_ == 0; }

  static usize ctrl_offset(usize buckets) {
    return (buckets * sizeof(T) + (Group::WIDTH - 1)) & ~(Group::WIDTH - 1);
  }
  static vesh::alloc::Layout block_layout(usize buckets) {
    usize data_bytes;
    if (__builtin_mul_overflow(buckets, sizeof(T), &data_bytes) || data_bytes > (usize{1} << 62))
      raw_vec::capacity_overflow();
    usize size = ctrl_offset(buckets) + buckets + Group::WIDTH;
    usize align = alignof(T) > Group::WIDTH ? alignof(T) : Group::WIDTH;
    return vesh::alloc::Layout::from_size_align_unchecked(size, align);
  }

  // A table of `buckets` buckets, all EMPTY.
  static RawTable allocate(usize buckets) {
    vesh::alloc::Layout layout = block_layout(buckets);
    u8* block = alloc::alloc(layout);
    if (VORN_UNLIKELY(block == nullptr)) alloc::handle_alloc_error(layout);
    RawTable t;
    t.slots_ = reinterpret_cast<T*>(block);
    t.ctrl_ = block + ctrl_offset(buckets);
    t.bucket_mask_ = buckets - 1;
    t.items_ = 0;
    t.growth_left_ = bucket_mask_to_capacity(buckets - 1);
    std::memset(t.ctrl_, EMPTY, buckets + Group::WIDTH);
    return t;
  }

  void free_block() {
    usize buckets = bucket_mask_ + 1;
    alloc::dealloc(reinterpret_cast<u8*>(slots_), block_layout(buckets));
  }

  void drop_elements() {
    RawIter<T> it = iter();
    drop_from(it);
  }

  void reset_ctrl() {
    std::memset(ctrl_, EMPTY, bucket_mask_ + 1 + Group::WIDTH);
    items_ = 0;
    growth_left_ = bucket_mask_to_capacity(bucket_mask_);
  }

  // Sets a control byte and its copy after the end (the byte itself when
  // the bucket is not among the first 16, or in a small table past the
  // bytes that groups read).
  VORN_INLINE void set_ctrl(usize index, u8 value) {
    usize mirror = ((index - Group::WIDTH) & bucket_mask_) + Group::WIDTH;
    ctrl_[index] = value;
    ctrl_[mirror] = value;
  }

  VORN_INLINE void record_insert_at(usize index, u64 hash) {
    growth_left_ -= ctrl_[index] == EMPTY ? 1 : 0;
    set_ctrl(index, h2(hash));
    ++items_;
  }

  void mark_erased(usize index) {
    // A walk passes this bucket only inside a run of 16 buckets without an
    // EMPTY one. Where no such run covers it, no walk continued past it, and
    // it may become EMPTY again.
    usize before = (index - Group::WIDTH) & bucket_mask_;
    BitMask empty_before = Group::load(ctrl_ + before).match_empty();
    BitMask empty_after = Group::load(ctrl_ + index).match_empty();
    bool may_have_been_passed = empty_before.leading_zeros() + empty_after.trailing_zeros() >= Group::WIDTH;
    if (may_have_been_passed) {
      set_ctrl(index, DELETED);
    } else {
      set_ctrl(index, EMPTY);
      ++growth_left_;
    }
    --items_;
  }

  // Asks for the first group and bucket of the walk for `hash` to be
  // loaded, for writing, without waiting for them.
  VORN_INLINE void prefetch_bucket(u64 hash) const {
    usize pos = static_cast<usize>(hash) & bucket_mask_;
    __builtin_prefetch(ctrl_ + pos, 1);
    __builtin_prefetch(slots_ + pos, 1);
  }

  // Moves an element whose move cannot throw into a bucket of another
  // block and ends the source.
  static VORN_INLINE void move_element(T* dst, T* src) noexcept {
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(T));
    } else {
      new (dst) T(std::move(*src));
      src->~T();
    }
  }

  // The first EMPTY or DELETED bucket on the walk for `hash`.
  VORN_INLINE usize find_insert_slot(u64 hash) const {
    usize pos = static_cast<usize>(hash) & bucket_mask_;
    usize stride = 0;
    for (;;) {
      BitMask m = Group::load(ctrl_ + pos).match_empty_or_deleted();
      if (VORN_LIKELY(m.any())) {
        usize index = (pos + m.lowest()) & bucket_mask_;
        // In a table of fewer than 16 buckets a group also reads the EMPTY
        // bytes past its last bucket, and such a byte, masked, may name a
        // full bucket. The first group then has a free bucket of its own
        // before those bytes.
        if (VORN_UNLIKELY(is_full(ctrl_[index])))
          index = Group::load_aligned(ctrl_).match_empty_or_deleted().lowest();
        return index;
      }
      stride += Group::WIDTH;
      pos = (pos + stride) & bucket_mask_;
    }
  }

  template <class Hasher>
  VORN_NOINLINE void reserve_rehash(usize additional, Hasher& hasher) {
    usize new_items;
    if (__builtin_add_overflow(items_, additional, &new_items)) raw_vec::capacity_overflow();
    usize full_capacity = bucket_mask_to_capacity(bucket_mask_);
    // Mostly tombstones: a rebuild at the same size frees them.
    if (new_items <= full_capacity / 2) {
      resize(full_capacity, hasher);
    } else {
      resize(new_items > full_capacity + 1 ? new_items : full_capacity + 1, hasher);
    }
  }

  template <class Hasher>
  static constexpr bool hashes_without_throwing() {
    return noexcept(std::declval<Hasher&>()(std::declval<const T&>()));
  }

  // Moves every element into a new block for `capacity` elements.
  template <class Hasher>
  void resize(usize capacity, Hasher& hasher) {
    RawTable target = with_capacity(capacity);
    if constexpr (hashes_without_throwing<Hasher>() && std::is_nothrow_move_constructible_v<T>) {
      // Each element is hashed one step before it moves, and its bucket in
      // the new block is fetched in the meantime: in a large table that
      // bucket is a cache miss, and so may be the key being hashed (a
      // string's bytes), and this way the two misses overlap instead of
      // following each other.
      RawIter<T> it = iter();
      T* src = it.next();
      u64 hash = src != nullptr ? hasher(static_cast<const T&>(*src)) : 0;
      while (src != nullptr) {
        target.prefetch_bucket(hash);
        T* next = it.next();
        u64 next_hash = next != nullptr ? hasher(static_cast<const T&>(*next)) : 0;
        usize index = target.find_insert_slot(hash);
        move_element(target.slots_ + index, src);
        target.record_insert_at(index, hash);
        src = next;
        hash = next_hash;
      }
      // Every element has moved: the old block goes without destroying any.
      if (!is_unallocated()) free_block();
      ctrl_ = const_cast<u8*>(EMPTY_GROUP);
      slots_ = nullptr;
      bucket_mask_ = 0;
      items_ = 0;
      growth_left_ = 0;
      swap(target);
    } else {
      // Hash everything first: a hasher that throws then finds nothing moved.
      vec::Vec<u64> hashes = vec::Vec<u64>::with_capacity(items_);
      RawIter<T> it = iter();
      while (const T* src = it.next()) hashes.push(hasher(*src));
      // Copy (or move, when the move cannot throw or nothing else is
      // possible) into the new block; `target` owns each element as soon as
      // it is made, so a constructor that throws leaves this table whole.
      it = iter();
      usize k = 0;
      while (T* src = it.next()) {
        u64 hash = hashes.as_ptr()[k++];
        usize index = target.find_insert_slot(hash);
        new (target.slots_ + index) T(std::move_if_noexcept(*src));
        target.record_insert_at(index, hash);
      }
      swap(target);
    }
  }

  u8* ctrl_;
  T* slots_;
  usize bucket_mask_;
  usize items_;
  usize growth_left_;
};

}  // namespace pilv::collections::hash
