// The queue of blocked senders.

#include "nusk/sync/mpsc/sync_queue.hpp"

#include "vesh/fmt/formatter.hpp"

namespace nusk::sync::mpsc::sync {

// Keeps blocked senders first in, first out, in a list linked through nodes that the callers
// provide. The queue stores raw pointers and takes no lock, so a node must outlive its stay and
// calls must not overlap.
blocking::WaitToken Queue::enqueue(Node* node) {
  auto [wait, signal] = blocking::tokens();
  (void)node->token.replace(std::move(signal));
  node->next = nullptr;
  if (tail_ == nullptr) {
    head_ = node;
  } else {
    tail_->next = node;
  }
  tail_ = node;
  return std::move(wait);
}

vesh::Option<blocking::SignalToken> Queue::dequeue() {
  if (head_ == nullptr) return vesh::None;
  Node* node = head_;
  head_ = node->next;
  // Otherwise enqueue would link behind a removed node.
  if (head_ == nullptr) tail_ = nullptr;
  node->next = nullptr;
  return vesh::Some(node->token.take().unwrap());
}

vesh::fmt::Result Failure::debug(vesh::fmt::Formatter& f) const {
  return f.write_str(kind_ == Empty ? "Empty" : "Disconnected");
}

}  // namespace nusk::sync::mpsc::sync
