// The errors of channels: why a send or a receive did not go through.
//
//   RecvError             "receiving on a closed channel"          Debug "RecvError"
//   TryRecvError          Empty: "receiving on an empty channel"   Debug "Empty"
//                         Disconnected: "receiving on a closed channel"
//   RecvTimeoutError      Timeout: "timed out waiting on channel"  Debug "Timeout"
//                         Disconnected: "channel is empty and sending half is closed"
//   SendError<T>          "sending on a closed channel"            Debug "SendError { .. }"
//   TrySendError<T>       Full: "sending on a full channel"        Debug "Full(..)"
//                         Disconnected: "sending on a closed channel"  Debug "Disconnected(..)"
//
//   auto r = rx.recv_timeout(Duration::from_millis(10));
//   if (r.is_err() && r.unwrap_err() == RecvTimeoutError::Timeout) ...
//   pilv::String lost = std::move(tx.send(std::move(s))).unwrap_err().into_inner();   // the value back
//
// A failed send hands the value back inside its error, so nothing is lost.
// Display and `description` give the same text, padded as text is; the send
// errors never show the value. A RecvError converts into
// RecvTimeoutError::Disconnected and TryRecvError::Disconnected, a
// SendError into TrySendError's Disconnected form. Each is an error type
// (nusk/error.hpp).
#pragma once

#include <utility>

#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace nusk::sync::mpsc {

namespace detail {
inline constexpr const char* RECV_CLOSED = "receiving on a closed channel";
inline constexpr const char* RECV_EMPTY = "receiving on an empty channel";
inline constexpr const char* RECV_TIMEOUT = "timed out waiting on channel";
inline constexpr const char* RECV_TIMEOUT_DISCONNECTED = "channel is empty and sending half is closed";
inline constexpr const char* SEND_CLOSED = "sending on a closed channel";
inline constexpr const char* SEND_FULL = "sending on a full channel";
}  // namespace detail

// The channel is empty and every sender is gone, so nothing can come.
struct RecvError {
  vesh::str description() const { return detail::RECV_CLOSED; }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad(description()); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("RecvError"); }
  friend constexpr bool operator==(RecvError, RecvError) { return true; }
};

class TryRecvError {
 public:
  enum Kind : vesh::u8 { Empty, Disconnected };
  constexpr TryRecvError(Kind kind) : kind_(kind) {}
  constexpr TryRecvError(RecvError) : kind_(Disconnected) {}
  constexpr Kind kind() const { return kind_; }
  friend constexpr bool operator==(TryRecvError, TryRecvError) = default;

  vesh::str description() const { return kind_ == Empty ? detail::RECV_EMPTY : detail::RECV_CLOSED; }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad(description()); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.write_str(kind_ == Empty ? "Empty" : "Disconnected");
  }

 private:
  Kind kind_;
};

class RecvTimeoutError {
 public:
  enum Kind : vesh::u8 { Timeout, Disconnected };
  constexpr RecvTimeoutError(Kind kind) : kind_(kind) {}
  constexpr RecvTimeoutError(RecvError) : kind_(Disconnected) {}
  constexpr Kind kind() const { return kind_; }
  friend constexpr bool operator==(RecvTimeoutError, RecvTimeoutError) = default;

  vesh::str description() const {
    return kind_ == Timeout ? detail::RECV_TIMEOUT : detail::RECV_TIMEOUT_DISCONNECTED;
  }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad(description()); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.write_str(kind_ == Timeout ? "Timeout" : "Disconnected");
  }

 private:
  Kind kind_;
};

// The receiver is gone; `value` is the one that could not be sent.
template <class T>
class SendError {
 public:
  explicit SendError(T value) : value_(std::move(value)) {}
  T into_inner() && { return std::move(value_); }
  const T& inner() const& { return value_; }
  void inner() && = delete;

  vesh::str description() const { return detail::SEND_CLOSED; }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad(description()); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("SendError { .. }"); }

 private:
  T value_;
};

template <class T>
class TrySendError {
 public:
  enum Kind : vesh::u8 { Full, Disconnected };
  TrySendError(Kind kind, T value) : kind_(kind), value_(std::move(value)) {}
  TrySendError(SendError<T> e) : kind_(Disconnected), value_(std::move(e).into_inner()) {}
  Kind kind() const { return kind_; }
  bool is_full() const { return kind_ == Full; }
  bool is_disconnected() const { return kind_ == Disconnected; }
  T into_inner() && { return std::move(value_); }
  const T& inner() const& { return value_; }
  void inner() && = delete;

  vesh::str description() const { return kind_ == Full ? detail::SEND_FULL : detail::SEND_CLOSED; }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad(description()); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.write_str(kind_ == Full ? "Full(..)" : "Disconnected(..)");
  }

 private:
  Kind kind_;
  T value_;
};

}  // namespace nusk::sync::mpsc
