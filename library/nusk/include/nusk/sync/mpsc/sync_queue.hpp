// `sync::Queue`: the senders blocked on a full bounded channel, in the
// order they came, and `sync::Failure`, why a bounded receive found nothing.
//
//   nusk::sync::mpsc::sync::Node node;             // on the blocked sender's stack
//   WaitToken wait = queue.enqueue(&node);         // under the channel's lock
//   // unlock, then std::move(wait).wait();
//   // the receiver, under the lock, when a slot frees:
//   if (auto token = queue.dequeue()) token->signal();
//
// The queue is intrusive: it links nodes that the blocked senders own, and
// allocates nothing itself. It has no lock of its own; the channel's mutex
// guards it. A node must stay where it is until it has been dequeued.
#pragma once

#include "nusk/sync/mpsc/blocking.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace nusk::sync::mpsc::sync {

struct Node {
  vesh::Option<blocking::SignalToken> token;
  Node* next = nullptr;
};

class Queue {
 public:
  constexpr Queue() = default;
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  // Makes a token pair for the calling thread, puts the signal half into
  // `node` (dropping any token it held), appends the node and answers the
  // wait half.
  VORN_EXPORT blocking::WaitToken enqueue(Node* node);
  // Unlinks the first node and answers its token; None when empty. A node
  // without a token panics with "called `Option::unwrap()` on a `None`
  // value".
  VORN_EXPORT vesh::Option<blocking::SignalToken> dequeue();

  bool is_empty() const { return head_ == nullptr; }

 private:
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
};

// Why a receive on a bounded channel came back without a value.
class Failure {
 public:
  enum Kind : vesh::u8 { Empty, Disconnected };
  constexpr Failure(Kind kind) : kind_(kind) {}
  constexpr Kind kind() const { return kind_; }
  friend constexpr bool operator==(Failure, Failure) = default;

  // "Empty" or "Disconnected".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  Kind kind_;
};

}  // namespace nusk::sync::mpsc::sync
