// Channels: values sent from any number of threads to one receiving thread.
//
//   auto [tx, rx] = nusk::sync::mpsc::channel<pilv::String>();   // unbounded
//   auto tx2 = tx;                                  // copies share the channel
//   nusk::thread::spawn([tx2] { tx2.send(pilv::String("hi")).unwrap(); });
//   pilv::String s = rx.recv().unwrap();            // blocks until a value comes
//   rx.try_recv();                                  // Err(TryRecvError::Empty) at once
//   rx.recv_timeout(Duration::from_millis(50));     // Err(RecvTimeoutError::Timeout) after 50 ms
//   for (pilv::String& v : rx) ...                  // until every sender is gone
//
//   auto [stx, srx] = nusk::sync::mpsc::sync_channel<int>(16);   // at most 16 in flight
//   stx.send(1).unwrap();                           // blocks while 16 are waiting
//   stx.try_send(2);                                // Err(TrySendError Full(..)) instead of blocking
//   nusk::sync::mpsc::sync_channel<int>(0);         // a rendezvous: send waits for the receive
//
// Values move through the channel, never copied. When the receiver goes, the
// values still in flight are destroyed, later sends give their value back in
// a SendError, and senders blocked on a full channel wake with one. When the
// last sender goes, the receiver takes what is left and then gets RecvError.
// A value is destroyed exactly once, whichever side goes first.
//
// `Sender` and `SyncSender` are copyable; copies may be used from any threads
// at once. The `Receiver` moves but does not copy, and only one thread may
// use it at a time. Blocking uses the waiting thread's parker
// (nusk/sync/mpsc/blocking.hpp); timed waits use the monotonic clock.
// Debug: "Sender { .. }", "SyncSender { .. }", "Receiver { .. }".
#pragma once

#include <utility>

#include "nusk/sync/mpsc/error.hpp"
#include "nusk/sync/mpsc/packet.hpp"
#include "nusk/time/instant.hpp"
#include "pilv/sync/arc.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::sync::mpsc {

template <class T>
class Receiver;
template <class T>
class Sender;
template <class T>
class SyncSender;

template <class T>
std::pair<Sender<T>, Receiver<T>> channel();
template <class T>
std::pair<SyncSender<T>, Receiver<T>> sync_channel(vesh::usize bound);

namespace detail {

// The sending half's handle: a share of the packet and one count of senders.
template <class T>
class SenderHandle {
 public:
  explicit SenderHandle(pilv::Arc<Packet<T>> packet) : packet_(std::move(packet)) {}
  SenderHandle(const SenderHandle& other) : packet_(other.packet_) { packet_->add_sender(); }
  SenderHandle(SenderHandle&& other) noexcept = default;
  SenderHandle& operator=(const SenderHandle& other) {
    if (this != &other) {
      SenderHandle copy(other);
      std::swap(packet_, copy.packet_);
    }
    return *this;
  }
  SenderHandle& operator=(SenderHandle&& other) noexcept {
    if (this != &other) {
      SenderHandle old(std::move(*this));
      packet_ = std::move(other.packet_);
    }
    return *this;
  }
  ~SenderHandle() noexcept {
    if (packet_.get() != nullptr) packet_->drop_sender();
  }

  Packet<T>& packet() const { return *packet_; }

 private:
  pilv::Arc<Packet<T>> packet_;
};

}  // namespace detail

// The sending half of an unbounded channel.
template <class T>
class Sender {
 public:
  // Queues `value`; never blocks. Err(SendError) holding the value when the
  // receiver is gone.
  vesh::Result<void, SendError<T>> send(T value) const { return handle_.packet().send(std::move(value)); }

  Sender clone() const { return *this; }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("Sender { .. }"); }

 private:
  friend std::pair<Sender<T>, Receiver<T>> channel<T>();
  explicit Sender(pilv::Arc<detail::Packet<T>> packet) : handle_(std::move(packet)) {}
  detail::SenderHandle<T> handle_;
};

// The sending half of a bounded channel.
template <class T>
class SyncSender {
 public:
  // Queues `value`, waiting while the channel is full (and, with bound 0,
  // until the receiver has taken it). Err(SendError) holding the value
  // when the receiver is gone or goes while this waits.
  vesh::Result<void, SendError<T>> send(T value) const { return handle_.packet().send(std::move(value)); }
  // Queues `value` only if that needs no wait: Err(TrySendError) holding
  // it when full (with bound 0: when the receiver is not waiting) or when
  // the receiver is gone.
  vesh::Result<void, TrySendError<T>> try_send(T value) const { return handle_.packet().try_send(std::move(value)); }

  SyncSender clone() const { return *this; }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("SyncSender { .. }"); }

 private:
  friend std::pair<SyncSender<T>, Receiver<T>> sync_channel<T>(vesh::usize bound);
  explicit SyncSender(pilv::Arc<detail::Packet<T>> packet) : handle_(std::move(packet)) {}
  detail::SenderHandle<T> handle_;
};

// The receiving half of either kind of channel.
template <class T>
class Receiver {
 public:
  Receiver(Receiver&& other) noexcept
      : packet_(std::move(other.packet_)), batch_(std::move(other.batch_)), next_(std::exchange(other.next_, 0)) {}
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      Receiver old(std::move(*this));
      packet_ = std::move(other.packet_);
      batch_ = std::move(other.batch_);
      next_ = std::exchange(other.next_, 0);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() noexcept {
    if (packet_.get() == nullptr) return;
    drop_batch();
    packet_->drop_receiver();
  }

  // The next value, waiting for one; Err(RecvError) once the channel is
  // empty and every sender is gone.
  vesh::Result<T, RecvError> recv() {
    vesh::Option<T> v = receive(vesh::None);
    if (v.is_none()) return vesh::Err(RecvError{});
    return vesh::Ok(std::move(v).unwrap());
  }
  // The next value if one is there: Err(TryRecvError::Empty) or
  // Err(TryRecvError::Disconnected) otherwise, at once.
  vesh::Result<T, TryRecvError> try_recv() {
    if (next_ < batch_.len()) return vesh::Ok(pop_batch());
    vesh::Option<T> one;
    switch (packet_->take(batch_, one)) {
      case detail::Take::Got:
        return vesh::Ok(got(one));
      case detail::Take::Empty:
        return vesh::Err(TryRecvError(TryRecvError::Empty));
      case detail::Take::Disconnected:
        break;
    }
    return vesh::Err(TryRecvError(TryRecvError::Disconnected));
  }
  // As recv, waiting at most `timeout`: Err(RecvTimeoutError::Timeout)
  // when it passes first. A timeout too long for the clock waits as recv.
  vesh::Result<T, RecvTimeoutError> recv_timeout(vesh::time::Duration timeout) {
    vesh::Option<time::Instant> deadline = time::Instant::now().checked_add(timeout);
    if (deadline.is_none()) {
      vesh::Result<T, RecvError> r = recv();
      if (r.is_ok()) return vesh::Ok(std::move(r).value_unchecked());
      return vesh::Err(RecvTimeoutError(RecvTimeoutError::Disconnected));
    }
    return recv_deadline(*deadline);
  }
  // As recv, waiting until `deadline` on the monotonic clock.
  vesh::Result<T, RecvTimeoutError> recv_deadline(time::Instant deadline) {
    bool disconnected = false;
    vesh::Option<T> v = receive(deadline, &disconnected);
    if (v.is_some()) return vesh::Ok(std::move(v).unwrap());
    return vesh::Err(RecvTimeoutError(disconnected ? RecvTimeoutError::Disconnected : RecvTimeoutError::Timeout));
  }

  // The values as they come, waiting for each, until every sender is gone.
  class Iter {
   public:
    explicit Iter(Receiver& rx) : rx_(&rx) {}
    vesh::Option<T> next() {
      vesh::Result<T, RecvError> r = rx_->recv();
      if (r.is_err()) return vesh::None;
      return std::move(r).value_unchecked();
    }
    auto begin() { return Cursor<Iter>(*this); }
    vesh::iter::End end() const { return {}; }

   private:
    Receiver* rx_;
  };
  // The values already there, without waiting.
  class TryIter {
   public:
    explicit TryIter(Receiver& rx) : rx_(&rx) {}
    vesh::Option<T> next() {
      vesh::Result<T, TryRecvError> r = rx_->try_recv();
      if (r.is_err()) return vesh::None;
      return std::move(r).value_unchecked();
    }
    auto begin() { return Cursor<TryIter>(*this); }
    vesh::iter::End end() const { return {}; }

   private:
    Receiver* rx_;
  };
  // Range-for hands out each value as a modifiable reference, so that a
  // move-only value can be moved on.
  template <class It>
  class Cursor {
   public:
    explicit Cursor(It& it) : it_(&it), item_(it.next()) {}
    T& operator*() { return *item_; }
    Cursor& operator++() {
      item_ = it_->next();
      return *this;
    }
    friend bool operator==(const Cursor& c, vesh::iter::End) { return c.item_.is_none(); }

   private:
    It* it_;
    vesh::Option<T> item_;
  };

  Iter iter() & { return Iter(*this); }
  TryIter try_iter() & { return TryIter(*this); }
  void iter() && = delete;
  void try_iter() && = delete;
  // `for (T& v : rx)` walks iter().
  Cursor<Receiver> begin() & { return Cursor<Receiver>(*this); }
  vesh::iter::End end() const { return {}; }
  // What the range-for cursor asks.
  vesh::Option<T> next() {
    vesh::Result<T, RecvError> r = recv();
    if (r.is_err()) return vesh::None;
    return std::move(r).value_unchecked();
  }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("Receiver { .. }"); }

 private:
  friend std::pair<Sender<T>, Receiver<T>> channel<T>();
  friend std::pair<SyncSender<T>, Receiver<T>> sync_channel<T>(vesh::usize bound);
  explicit Receiver(pilv::Arc<detail::Packet<T>> packet) : packet_(std::move(packet)) {}

  vesh::Option<T> receive(vesh::Option<time::Instant> deadline, bool* disconnected = nullptr) {
    if (next_ < batch_.len()) return pop_batch();
    vesh::Option<T> one;
    switch (packet_->take_blocking(batch_, one, deadline)) {
      case detail::Take::Got:
        return got(one);
      case detail::Take::Empty:
        return vesh::None;
      case detail::Take::Disconnected:
        break;
    }
    if (disconnected != nullptr) *disconnected = true;
    return vesh::None;
  }

  // A bounded channel hands over one value, an unbounded one a batch.
  T got(vesh::Option<T>& one) {
    if (one.is_some()) return std::move(one).unwrap();
    return pop_batch();
  }

  // The next value of the batch: moved out, its place destroyed; the batch
  // empties (keeping its block for the next swap) after the last.
  T pop_batch() {
    T* p = batch_.as_mut_ptr() + next_;
    T out(std::move(*p));
    p->~T();
    if (++next_ == batch_.len()) {
      batch_.set_len(0);
      next_ = 0;
    }
    return out;
  }

  void drop_batch() {
    usize n = batch_.len();
    batch_.set_len(0);
    pilv::raw_vec::detail::destroy_range(batch_.as_mut_ptr() + next_, n - next_);
    next_ = 0;
  }

  using usize = vesh::usize;
  pilv::Arc<detail::Packet<T>> packet_;
  // Values taken from an unbounded channel and not yet handed out, from
  // next_ on; only this receiver touches them, without the lock.
  pilv::Vec<T> batch_;
  usize next_ = 0;
};

// A new unbounded channel.
template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  pilv::Arc<detail::Packet<T>> packet = pilv::Arc<detail::Packet<T>>::make(detail::UNBOUNDED);
  Receiver<T> rx(packet);
  return {Sender<T>(std::move(packet)), std::move(rx)};
}

// A new channel that holds at most `bound` values in flight; 0 makes each
// send wait for its receive.
template <class T>
std::pair<SyncSender<T>, Receiver<T>> sync_channel(vesh::usize bound) {
  // The largest bound would read as no bound at all; nobody can tell the
  // two apart anyway.
  if (bound == detail::UNBOUNDED) bound = detail::UNBOUNDED - 1;
  pilv::Arc<detail::Packet<T>> packet = pilv::Arc<detail::Packet<T>>::make(bound);
  Receiver<T> rx(packet);
  return {SyncSender<T>(std::move(packet)), std::move(rx)};
}

}  // namespace nusk::sync::mpsc
