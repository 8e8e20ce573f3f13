// `Packet<T>`: the state that the two ends of one channel share, and the
// algorithms of sending and receiving on it. Programs use the ends
// (nusk/sync/mpsc.hpp); this is their common part.
//
// One mutex guards a vector of values in flight. A sender locks, appends,
// takes the receiver's signal token if the receiver is blocked, unlocks and
// then signals. An unbounded channel's receiver takes the whole vector at
// once (swapping in its own empty one, so no memory is allocated in steady
// state) and hands the values out without the lock. A bounded channel's
// receiver takes one value at a time, so that at most `bound` values are in
// flight, and wakes the first blocked sender for the slot it freed. With
// bound 0 the channel is a rendezvous: a send puts its value in a single
// slot and waits until the receiver has taken exactly that value, told by
// the count of values taken; a receiver that goes away first gives the
// value back to its sender.
//
// Values not received are destroyed once, when the receiver goes (or with
// the packet, for a value sent after that would fail anyway). No user code
// runs under the lock except T's move constructor; a move that throws leaves
// the lock released and the value where it was.
#pragma once

#include <atomic>
#include <utility>

#include "nusk/sync/mpsc/blocking.hpp"
#include "nusk/sync/mpsc/error.hpp"
#include "nusk/sync/mpsc/sync_queue.hpp"
#include "nusk/sys/unix/mutex.hpp"
#include "nusk/time/instant.hpp"
#include "pilv/raw_vec.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"

namespace nusk::sync::mpsc::detail {

using vesh::u64;
using vesh::usize;

// The bound of a channel without one.
inline constexpr usize UNBOUNDED = vesh::USIZE_MAX;

// What a receive that did not block found.
enum class Take { Got, Empty, Disconnected };

template <class T>
class Packet {
  class Locked {
   public:
    explicit Locked(sys::unix::mutex::Mutex& m) : m_(&m) { m_->lock(); }
    ~Locked() {
      if (m_ != nullptr) m_->unlock();
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    void unlock() {
      m_->unlock();
      m_ = nullptr;
    }
    void relock(sys::unix::mutex::Mutex& m) {
      m_ = &m;
      m_->lock();
    }

   private:
    sys::unix::mutex::Mutex* m_;
  };

  static void signal(vesh::Option<blocking::SignalToken>& token) {
    if (token.is_some()) (void)token->signal();
  }

 public:
  explicit Packet(usize bound) : bound_(bound), senders_(1) { lock_.init(); }
  // The values in the queue were never received.
  ~Packet() noexcept {
    destroy_from(queue_, head_);
    lock_.destroy();
  }
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;

  bool is_bounded() const { return bound_ != UNBOUNDED; }

  // ---- Senders

  void add_sender() { senders_.fetch_add(1, std::memory_order_relaxed); }
  // The last sender wakes a blocked receiver, which then sees the end.
  void drop_sender() {
    if (senders_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    vesh::Option<blocking::SignalToken> wake = take_receiver_token();
    signal(wake);
  }

  vesh::Result<void, SendError<T>> send(T value) {
    Locked g(lock_);
    if (is_bounded()) {
      // Wait for a slot, behind the senders that came first.
      while (!receiver_gone_ && in_flight() >= slots()) {
        sync::Node node;
        blocking::WaitToken wait = blocked_.enqueue(&node);
        g.unlock();
        std::move(wait).wait();
        g.relock(lock_);
      }
    }
    if (receiver_gone_) return vesh::Err(SendError<T>(std::move(value)));
    queue_.push(std::move(value));
    u64 ticket = pushed_++;
    vesh::Option<blocking::SignalToken> wake = receiver_token_.take();
    if (bound_ != 0) {
      g.unlock();
      signal(wake);
      return vesh::Ok();
    }
    // A rendezvous: done once the receiver has taken this very value.
    for (;;) {
      if (taken_ > ticket) return vesh::Ok();
      if (receiver_gone_) {
        // Still the first in the slot: nothing was taken after it.
        T back(std::move(queue_.as_mut_ptr()[head_]));
        pop_front_destroyed();
        return vesh::Err(SendError<T>(std::move(back)));
      }
      auto [wait, ack] = blocking::tokens();
      (void)ack_.replace(std::move(ack));
      g.unlock();
      signal(wake);
      (void)wake.take();
      std::move(wait).wait();
      g.relock(lock_);
    }
  }

  vesh::Result<void, TrySendError<T>> try_send(T value) {
    Locked g(lock_);
    if (receiver_gone_) return vesh::Err(TrySendError<T>(TrySendError<T>::Disconnected, std::move(value)));
    // A rendezvous takes a value only for a receiver already waiting.
    bool room = bound_ == 0 ? in_flight() == 0 && receiver_token_.is_some() : in_flight() < bound_;
    if (!room) return vesh::Err(TrySendError<T>(TrySendError<T>::Full, std::move(value)));
    queue_.push(std::move(value));
    ++pushed_;
    vesh::Option<blocking::SignalToken> wake = receiver_token_.take();
    g.unlock();
    signal(wake);
    return vesh::Ok();
  }

  // ---- The receiver

  // Moves what is in flight into `batch` (an unbounded channel, whose
  // `batch` must be empty) or the first value into `one` (a bounded one),
  // without blocking.
  Take take(pilv::Vec<T>& batch, vesh::Option<T>& one) {
    Locked g(lock_);
    return take_locked(g, batch, one);
  }

  // As `take`, blocking until there is something or every sender is gone;
  // with a deadline, Take::Empty when it passes first.
  Take take_blocking(pilv::Vec<T>& batch, vesh::Option<T>& one, vesh::Option<time::Instant> deadline) {
    Locked g(lock_);
    for (;;) {
      // Still locked when it finds nothing, so no send can slip in between
      // the look and the token.
      Take t = take_locked(g, batch, one);
      if (t != Take::Empty) return t;
      if (deadline.is_some() && time::Instant::now() >= *deadline) return Take::Empty;
      auto [wait, signal_token] = blocking::tokens();
      (void)receiver_token_.replace(std::move(signal_token));
      g.unlock();
      if (deadline.is_none()) {
        std::move(wait).wait();
      } else if (!std::move(wait).wait_max_until(*deadline)) {
        // Timed out: withdraw the token, then look once more, since a
        // sender may have come between the timeout and the lock.
        g.relock(lock_);
        (void)receiver_token_.take();
        return take_locked(g, batch, one);
      }
      g.relock(lock_);
    }
  }

  // The receiver is gone: later sends fail, blocked senders wake, values
  // in flight are destroyed (outside the lock), except the value of a
  // rendezvous sender, which takes it back.
  void drop_receiver() {
    pilv::Vec<T> lost;
    usize first = 0;
    pilv::Vec<blocking::SignalToken> wake;
    {
      Locked g(lock_);
      receiver_gone_ = true;
      if (bound_ != 0) {
        std::swap(lost, queue_);
        first = std::exchange(head_, 0);
      }
      while (auto token = blocked_.dequeue()) wake.push(std::move(*token));
      if (auto ack = ack_.take()) wake.push(std::move(*ack));
    }
    for (const blocking::SignalToken& token : wake) (void)token.signal();
    destroy_from(lost, first);
  }

 private:
  // Option assignments are written as take and replace: g++ misreads the
  // moved union of an assigned Option as uninitialised.
  vesh::Option<blocking::SignalToken> take_receiver_token() {
    Locked g(lock_);
    return receiver_token_.take();
  }

  usize in_flight() const { return queue_.len() - head_; }
  usize slots() const { return bound_ == 0 ? 1 : bound_; }

  // With the lock held by `g`: releases it unless nothing was there.
  Take take_locked(Locked& g, pilv::Vec<T>& batch, vesh::Option<T>& one) {
    if (in_flight() == 0) {
      if (senders_.load(std::memory_order_acquire) != 0) return Take::Empty;
      g.unlock();
      return Take::Disconnected;
    }
    if (!is_bounded()) {
      std::swap(batch, queue_);
      g.unlock();
      return Take::Got;
    }
    one = vesh::Option<T>(std::move(queue_.as_mut_ptr()[head_]));
    pop_front_destroyed();
    ++taken_;
    vesh::Option<blocking::SignalToken> ack = ack_.take();
    vesh::Option<blocking::SignalToken> sender = blocked_.dequeue();
    g.unlock();
    signal(ack);
    signal(sender);
    return Take::Got;
  }

  // Ends the moved-from first value and drops it from the queue; the queue
  // moves down once the values already taken outweigh the rest, so it does
  // not grow while values flow through it.
  void pop_front_destroyed() {
    T* base = queue_.as_mut_ptr();
    base[head_].~T();
    ++head_;
    usize live = queue_.len() - head_;
    if (live == 0) {
      queue_.set_len(0);
      head_ = 0;
    } else if (head_ >= 16 && head_ >= live) {
      pilv::raw_vec::detail::relocate(base, base + head_, live);
      queue_.set_len(live);
      head_ = 0;
    }
  }

  // Destroys the values of `v` from `first` on and empties it.
  static void destroy_from(pilv::Vec<T>& v, usize first) {
    usize n = v.len();
    v.set_len(0);
    pilv::raw_vec::detail::destroy_range(v.as_mut_ptr() + first, n - first);
  }

  const usize bound_;
  std::atomic<usize> senders_;
  sys::unix::mutex::Mutex lock_;
  // Guarded by lock_:
  pilv::Vec<T> queue_;  // values in flight from head_ on (head_ is 0 unless bounded)
  usize head_ = 0;
  vesh::Option<blocking::SignalToken> receiver_token_;
  sync::Queue blocked_;
  vesh::Option<blocking::SignalToken> ack_;
  u64 pushed_ = 0;
  u64 taken_ = 0;
  bool receiver_gone_ = false;
};

}  // namespace nusk::sync::mpsc::detail
