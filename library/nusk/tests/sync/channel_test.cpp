/*
 * Tests a channel from its parts upward: one-shot wait and signal tokens, the queue of waiting
 * nodes, the error types, then unbounded and bounded channels shared by real threads. Many tests
 * send move-only tokens counted in one atomic, so a count back at zero shows that no value was
 * leaked or destroyed twice. A receiver sees the end of a channel once the last sender is gone, so
 * the tests move senders into scopes and threads to decide when that happens.
 */
#include "nusk/sync/mpsc.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "nusk/error.hpp"
#include "nusk/sync/mpsc/blocking.hpp"
#include "nusk/sync/mpsc/sync_queue.hpp"
#include "nusk/thread/thread.hpp"
#include "nusk/time/instant.hpp"
#include "render.hpp"

using namespace vesh::literals;
using nusk::sync::mpsc::channel;
using nusk::sync::mpsc::RecvError;
using nusk::sync::mpsc::RecvTimeoutError;
using nusk::sync::mpsc::SendError;
using nusk::sync::mpsc::sync_channel;
using nusk::sync::mpsc::TryRecvError;
using nusk::sync::mpsc::TrySendError;
using nusk::time::Instant;
using test_support::render;
using vesh::u64;
using vesh::time::Duration;

namespace {

#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
// A fifth of the release count, since address-sanitizer and assert-enabled builds run slower.
constexpr u64 kStressValues = 200000;
#else
constexpr u64 kStressValues = 1000000;  // the ThreadSanitizer stage runs a release build
#endif

// A value that can only move, and counts how many exist: a channel that
// copied would not compile, one that lost or doubled a value shows in the
// count.
struct Token {
  // Atomic because tokens are made and destroyed on several threads. It counts objects, moved-from
  // ones included, so exact checks belong where no temporaries are alive.
  static inline std::atomic<int> live{0};
  u64 value;
  explicit Token(u64 v) : value(v) { ++live; }
  // The moved-from token still runs its destructor later, so a move has to count as one more
  // object or the total would drop below the truth.
  Token(Token&& other) noexcept : value(other.value) { ++live; }
  Token(const Token&) = delete;
  Token& operator=(const Token&) = delete;
  // Both objects exist before and after an assignment, so the count stays as it is.
  Token& operator=(Token&& other) noexcept {
    value = other.value;
    return *this;
  }
  ~Token() { --live; }
};

// Waits until `flag` is set, giving up after a few seconds.
bool eventually(const std::atomic<bool>& flag) {
  // The limit turns a missed wake-up into a false result instead of an endless loop. The flag is
  // read before the clock, so one that is already set gives true without a sleep.
  Instant end = Instant::now() + Duration::from_secs(5);
  while (!flag.load()) {
    if (Instant::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

TEST(ChannelTokens, ASignalBeforeTheWaitIsKept) {
  auto [wait, signal] = nusk::sync::mpsc::blocking::tokens();
  // The first signal() on a pair answers true and a repeat answers false. wait() consumes its
  // token, hence the std::move and the fresh pair below.
  EXPECT_TRUE(signal.signal());
  EXPECT_FALSE(signal.signal());
  std::move(wait).wait();  // returns at once
  auto [wait2, signal2] = nusk::sync::mpsc::blocking::tokens();
  (void)signal2.signal();
  // The deadline has already passed, yet the answer is true: a stored signal counts for more than
  // the clock.
  EXPECT_TRUE(std::move(wait2).wait_max_until(Instant::now() - Duration::from_millis(1)));
}

TEST(ChannelTokens, WaitMaxUntilGivesUpAtItsDeadline) {
  // The signalling halves stay alive but are never used, so the deadline is the one thing that can
  // end these waits.
  auto [past, keep_past] = nusk::sync::mpsc::blocking::tokens();
  Instant start = Instant::now();
  EXPECT_FALSE(std::move(past).wait_max_until(start));
  auto [soon, keep_soon] = nusk::sync::mpsc::blocking::tokens();
  EXPECT_FALSE(std::move(soon).wait_max_until(Instant::now() + Duration::from_millis(30)));
  // start was taken before the first wait and the second deadline lies 30 ms after a later
  // reading, so the total can't be shorter than 30 ms.
  EXPECT_GE(start.elapsed(), Duration::from_millis(30));
}

TEST(ChannelTokens, ASignalFromAnotherThreadWakesTheWaiter) {
  auto [wait, signal] = nusk::sync::mpsc::blocking::tokens();
  std::thread other([s = std::move(signal)] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(s.signal());
  });
  // True means the signal ended the wait, whether it came before or during it; the ten seconds
  // merely bound a failure.
  EXPECT_TRUE(std::move(wait).wait_max_until(Instant::now() + Duration::from_secs(10)));
  other.join();
  EXPECT_EQ(render("{:?}"_f, nusk::sync::mpsc::blocking::tokens().second), "SignalToken { .. }");
}

TEST(ChannelSyncQueue, DequeuesInArrivalOrder) {
  nusk::sync::mpsc::sync::Queue queue;
  EXPECT_TRUE(queue.dequeue().is_none());
  nusk::sync::mpsc::sync::Node a, b;
  // enqueue() takes the nodes by address, and both are dequeued again before they go out of scope.
  auto wait_a = queue.enqueue(&a);
  auto wait_b = queue.enqueue(&b);
  auto first = queue.dequeue();
  ASSERT_TRUE(first.is_some());
  EXPECT_TRUE(first->signal());
  // A deadline of now makes each wait a check that hardly blocks. The first dequeued token woke
  // a's waiter and not b's, which proves first in, first out.
  EXPECT_TRUE(std::move(wait_a).wait_max_until(Instant::now()));
  EXPECT_FALSE(std::move(wait_b).wait_max_until(Instant::now()));
  EXPECT_TRUE(queue.dequeue().is_some());
  EXPECT_TRUE(queue.dequeue().is_none());
  EXPECT_TRUE(queue.is_empty());
  EXPECT_EQ(render("{:?} {:?}"_f, nusk::sync::mpsc::sync::Failure(nusk::sync::mpsc::sync::Failure::Empty),
                   nusk::sync::mpsc::sync::Failure(nusk::sync::mpsc::sync::Failure::Disconnected)),
            "Empty Disconnected");
}

TEST(ChannelErrors, TextsDebugFormsAndConversions) {
  auto text = [](vesh::str s) { return std::string(s.data(), s.len()); };
  // One row per error value. The display form and description() must both equal want_text, while
  // the debug form hides the payload: the 5 inside a full error shows as Full(..).
  struct Case {
    std::string display, description, debug, want_text, want_debug;
  } cases[] = {
      {render("{}"_f, RecvError{}), text(RecvError{}.description()), render("{:?}"_f, RecvError{}),
       "receiving on a closed channel", "RecvError"},
      {render("{}"_f, TryRecvError(TryRecvError::Empty)), text(TryRecvError(TryRecvError::Empty).description()),
       render("{:?}"_f, TryRecvError(TryRecvError::Empty)), "receiving on an empty channel", "Empty"},
      {render("{}"_f, TryRecvError(TryRecvError::Disconnected)),
       text(TryRecvError(TryRecvError::Disconnected).description()),
       render("{:?}"_f, TryRecvError(TryRecvError::Disconnected)), "receiving on a closed channel", "Disconnected"},
      {render("{}"_f, RecvTimeoutError(RecvTimeoutError::Timeout)),
       text(RecvTimeoutError(RecvTimeoutError::Timeout).description()),
       render("{:?}"_f, RecvTimeoutError(RecvTimeoutError::Timeout)), "timed out waiting on channel", "Timeout"},
      {render("{}"_f, RecvTimeoutError(RecvTimeoutError::Disconnected)),
       text(RecvTimeoutError(RecvTimeoutError::Disconnected).description()),
       render("{:?}"_f, RecvTimeoutError(RecvTimeoutError::Disconnected)),
       "channel is empty and sending half is closed", "Disconnected"},
      {render("{}"_f, SendError<int>(5)), text(SendError<int>(5).description()), render("{:?}"_f, SendError<int>(5)),
       "sending on a closed channel", "SendError { .. }"},
      {render("{}"_f, TrySendError<int>(TrySendError<int>::Full, 5)),
       text(TrySendError<int>(TrySendError<int>::Full, 5).description()),
       render("{:?}"_f, TrySendError<int>(TrySendError<int>::Full, 5)), "sending on a full channel", "Full(..)"},
      {render("{}"_f, TrySendError<int>(TrySendError<int>::Disconnected, 5)),
       text(TrySendError<int>(TrySendError<int>::Disconnected, 5).description()),
       render("{:?}"_f, TrySendError<int>(TrySendError<int>::Disconnected, 5)), "sending on a closed channel",
       "Disconnected(..)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want_text);
    EXPECT_EQ(c.display, c.want_text);
    EXPECT_EQ(c.description, c.want_text);
    EXPECT_EQ(c.debug, c.want_debug);
  }
  static_assert(nusk::error::Error<RecvError> && nusk::error::Error<TryRecvError> &&
                nusk::error::Error<RecvTimeoutError> && nusk::error::Error<SendError<int>> &&
                nusk::error::Error<TrySendError<int>>);
  // The text has 29 characters, so right-aligning it in a width of 32 puts three spaces in front.
  EXPECT_EQ(render("[{:>32}]"_f, RecvError{}), "[   receiving on a closed channel]");
  // A plain RecvError stands for a closed channel, so it becomes Disconnected in both of the
  // richer error types.
  EXPECT_EQ(RecvTimeoutError(RecvError{}), RecvTimeoutError::Disconnected);
  EXPECT_EQ(TryRecvError(RecvError{}), TryRecvError::Disconnected);
  // The conversion carries the unsent value along, so the 7 can still be taken out at the end.
  TrySendError<int> from_send = SendError<int>(7);
  EXPECT_TRUE(from_send.is_disconnected());
  EXPECT_EQ(std::move(from_send).into_inner(), 7);
}

TEST(Channel, ValuesArriveInOrderAndTryRecvNeverBlocks) {
  auto [tx, rx] = channel<int>();
  EXPECT_EQ(rx.try_recv().unwrap_err(), TryRecvError::Empty);
  for (int i = 0; i < 100; ++i) tx.send(i).unwrap();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(rx.recv().unwrap(), i);
  // Sent while 50 to 99 are still waiting, so 100 has to come out behind them, and the loop below
  // includes it.
  tx.send(100).unwrap();
  for (int i = 50; i <= 100; ++i) EXPECT_EQ(rx.try_recv().unwrap(), i);
  EXPECT_EQ(rx.try_recv().unwrap_err(), TryRecvError::Empty);
  { auto gone = std::move(tx); }
  // Moving tx into a scoped local destroyed the last sender at the brace. The same empty channel
  // that answered Empty above now answers Disconnected.
  EXPECT_EQ(rx.try_recv().unwrap_err(), TryRecvError::Disconnected);
  EXPECT_TRUE(rx.recv().is_err());
  EXPECT_EQ(render("{:?}"_f, rx), "Receiver { .. }");
}

TEST(Channel, RecvTimeoutWaitsItsTimeAndNoLonger) {
  auto [tx, rx] = channel<int>();
  Instant start = Instant::now();
  EXPECT_EQ(rx.recv_timeout(Duration::from_millis(50)).unwrap_err(), RecvTimeoutError::Timeout);
  Duration waited = start.elapsed();
  // The lower bound catches a wait that ends early. The upper one is loose so that a busy machine
  // doesn't fail the test.
  EXPECT_GE(waited, Duration::from_millis(50));
  EXPECT_LT(waited, Duration::from_secs(5));
  // A value that comes during the wait ends it.
  std::thread sender([tx = tx] {
    // This thread holds a copy of the sender, so its end doesn't close the channel and tx can send
    // again below.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tx.send(9).unwrap();
  });
  EXPECT_EQ(rx.recv_timeout(Duration::from_secs(10)).unwrap(), 9);
  sender.join();
  // The channel is empty but a sender is still alive, so a deadline in the past gives Timeout and
  // not Disconnected.
  EXPECT_EQ(rx.recv_deadline(Instant::now() - Duration::from_millis(1)).unwrap_err(), RecvTimeoutError::Timeout);
  // A timeout past what the clock can hold waits as recv does.
  tx.send(1).unwrap();
  EXPECT_EQ(rx.recv_timeout(Duration::MAX).unwrap(), 1);
  { auto gone = std::move(tx); }
  EXPECT_EQ(rx.recv_timeout(Duration::from_secs(10)).unwrap_err(), RecvTimeoutError::Disconnected);
}

TEST(Channel, TheLastSenderGoingWakesABlockedReceiver) {
  for (bool bounded : {false, true}) {
    SCOPED_TRACE(bounded);
    std::atomic<bool> done{false};
    // Starts as Ok so that the Err expected at the end can only come from recv().
    vesh::Result<int, RecvError> got = vesh::Ok(0);
    std::thread receiver;
    std::vector<std::thread> senders;
    // Takes both halves by value, so its own tx dies when it returns. The copies in the three
    // threads are then the last senders; they send nothing, and their destruction alone has to
    // wake the receiver.
    auto run = [&](auto tx, auto rx) {
      receiver = std::thread([&, rx = std::move(rx)]() mutable {
        got = rx.recv();
        done = true;
      });
      for (int i = 0; i < 3; ++i) senders.emplace_back([copy = tx] { (void)copy; });
    };
    if (bounded) {
      auto [tx, rx] = sync_channel<int>(1);
      run(std::move(tx), std::move(rx));
    } else {
      auto [tx, rx] = channel<int>();
      run(std::move(tx), std::move(rx));
    }
    for (auto& s : senders) s.join();
    EXPECT_TRUE(eventually(done));
    // got is a plain variable written by the receiver thread, so the join has to come before it is
    // read.
    receiver.join();
    EXPECT_TRUE(got.is_err());
  }
}

TEST(Channel, AGoneReceiverHandsEachValueBackOrDestroysItOnce) {
  // The count is shared by every test in the process, so the exact numbers below need a start from
  // zero.
  ASSERT_EQ(Token::live, 0);
  {
    auto [tx, rx] = channel<Token>();
    for (u64 i = 0; i < 10; ++i) tx.send(Token(i)).unwrap();
    EXPECT_EQ(rx.recv().unwrap().value, 0u);
    // The received token died at the end of the statement above, which leaves 9 of the 10 in the
    // channel.
    EXPECT_EQ(Token::live, 9);
    { auto gone = std::move(rx); }  // eight values taken in its batch, one never, all destroyed
    EXPECT_EQ(Token::live, 0);
    // With no receiver left, send() fails and its error carries the token back with its 42 intact.
    SendError<Token> e = std::move(tx.send(Token(42))).unwrap_err();
    EXPECT_EQ(std::move(e).into_inner().value, 42u);
  }
  EXPECT_EQ(Token::live, 0);
  {
    // The other order: the senders go first, the values wait for the receiver.
    auto [tx, rx] = sync_channel<Token>(8);
    // Eight values fill the bound of 8 exactly, so no send blocks although nobody is receiving
    // yet.
    for (u64 i = 0; i < 8; ++i) tx.send(Token(i)).unwrap();
    { auto gone = std::move(tx); }
    EXPECT_EQ(rx.recv().unwrap().value, 0u);
    // Seven values outlive their sender here; the receiver's end at the brace has to destroy them.
    EXPECT_EQ(Token::live, 7);
  }
  EXPECT_EQ(Token::live, 0);
}

TEST(Channel, IterationRunsUntilTheSendersAreGone) {
  auto [tx, rx] = channel<Token>();
  for (u64 i = 0; i < 5; ++i) tx.send(Token(i)).unwrap();
  u64 sum = 0;
  // try_iter() stops as soon as the channel is empty, though tx is still alive; a loop over rx
  // itself would wait forever here. The sum is 0+1+2+3+4 = 10.
  for (Token& t : rx.try_iter()) sum += t.value;
  EXPECT_EQ(sum, 10u);
  // The closure takes the last sender with it, so the end of this thread closes the channel and
  // lets the loop over rx finish.
  std::thread sender([tx = std::move(tx)] {
    for (u64 i = 0; i < 100; ++i) tx.send(Token(i)).unwrap();
  });
  std::vector<Token> kept;
  for (Token& t : rx) kept.push_back(std::move(t));
  sender.join();
  ASSERT_EQ(kept.size(), 100u);
  for (u64 i = 0; i < 100; ++i) EXPECT_EQ(kept[i].value, i);
  auto it = rx.iter();
  // An iterator made after the end answers None instead of blocking.
  EXPECT_TRUE(it.next().is_none());
}

TEST(ChannelBounded, TrySendSaysFullAndTheBoundHolds) {
  auto [tx, rx] = sync_channel<int>(2);
  tx.try_send(1).unwrap();
  // One of the two places is still free, so this send doesn't block.
  tx.send(2).unwrap();
  auto full = tx.try_send(3);
  ASSERT_TRUE(full.is_err());
  EXPECT_TRUE(full.unwrap_err().is_full());
  EXPECT_EQ(std::move(full).unwrap_err().into_inner(), 3);
  EXPECT_EQ(rx.recv().unwrap(), 1);
  tx.try_send(3).unwrap();
  // Receiving 1 freed a single place and 3 took it, so 4 is refused. The receives below therefore
  // find 2 and 3.
  EXPECT_TRUE(tx.try_send(4).is_err());
  EXPECT_EQ(rx.recv().unwrap(), 2);
  EXPECT_EQ(rx.recv().unwrap(), 3);
  { auto gone = std::move(rx); }
  // The buffer is empty by now, so the refusal has to name the missing receiver and not a full
  // channel.
  EXPECT_TRUE(tx.try_send(5).unwrap_err().is_disconnected());
  EXPECT_EQ(render("{:?}"_f, tx), "SyncSender { .. }");
}

// Eight senders block on a channel with room for one; every one of them
// gets through as the receiver takes values, or wakes with its value back
// when the receiver goes.
TEST(ChannelBounded, BlockedSendersAreAllWoken) {
  for (bool receiver_leaves : {false, true}) {
    SCOPED_TRACE(receiver_leaves);
    auto [tx, rx] = sync_channel<Token>(1);
    tx.send(Token(100)).unwrap();  // full from now on
    std::atomic<int> sent{0}, returned{0};
    std::vector<std::thread> senders;
    for (u64 i = 0; i < 8; ++i)
      senders.emplace_back([&, i, copy = tx] {
        // Blocks until a place becomes free or the receiver goes; the result decides which of the
        // two counters is raised.
        auto r = copy.send(Token(i));
        (r.is_ok() ? sent : returned) += 1;
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sent + returned, 0) << "the channel is full: nobody gets through yet";
    if (receiver_leaves) {
      { auto gone = std::move(rx); }
      // A sender left asleep after the receiver's end would hang its join here.
      for (auto& s : senders) s.join();
      EXPECT_EQ(returned, 8);
    } else {
      // Nine receives: token 100, which filled the channel, and one for each of the eight blocked
      // senders. With fewer, a sender could stay blocked and the joins would hang.
      for (int i = 0; i < 9; ++i) (void)rx.recv().unwrap();
      for (auto& s : senders) s.join();
      EXPECT_EQ(sent, 8);
    }
  }
  EXPECT_EQ(Token::live, 0);
}

TEST(ChannelBounded, ARendezvousSendWaitsForItsReceive) {
  // A bound of 0 leaves no place to store a value, so a send completes only by meeting a receive,
  // and try_send() reports full while no receiver waits.
  auto [tx, rx] = sync_channel<Token>(0);
  EXPECT_TRUE(tx.try_send(Token(1)).unwrap_err().is_full()) << "no receiver is waiting";
  std::atomic<bool> returned{false};
  std::thread sender([&, tx = tx] {
    tx.send(Token(7)).unwrap();
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(returned.load());
  EXPECT_EQ(rx.recv().unwrap().value, 7u);
  // recv() can return a moment before the sender thread sets its flag, so this polls instead of
  // reading once.
  EXPECT_TRUE(eventually(returned));
  sender.join();
  // A receiver that leaves gives the waiting value back.
  std::atomic<bool> got_back{false};
  std::thread waiting([&, tx = tx] {
    auto r = tx.send(Token(8));
    // The error is opened only after is_err() holds, and the token inside must be the same 8 that
    // was sent.
    got_back = r.is_err() && std::move(r).unwrap_err().into_inner().value == 8;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  { auto gone = std::move(rx); }
  waiting.join();
  EXPECT_TRUE(got_back.load());
  EXPECT_EQ(Token::live, 0);
}

// Eight producers, one consumer: every value arrives once, and each
// producer's values arrive in the order it sent them.
TEST(ChannelStress, EightProducersOneConsumerLoseAndDuplicateNothing) {
  constexpr u64 kProducers = 8;
  for (bool bounded : {false, true}) {
    SCOPED_TRACE(bounded);
    // In a release build this is 1000000 / 8 = 125000 values for each producer, or 100000 / 8 =
    // 12500 when bounded.
    u64 per_producer = (bounded ? kStressValues / 10 : kStressValues) / kProducers;
    std::vector<std::thread> producers;
    // The tx parameter dies when this returns, leaving one copy in each producer thread. Without
    // that, the receiving loop in check would never see the channel close.
    auto start = [&](auto tx) {
      for (u64 p = 0; p < kProducers; ++p)
        producers.emplace_back([p, per_producer, tx] {
          // The upper 32 bits name the producer and the lower 32 count its values: the fifth value
          // of producer 3 is (3 << 32) | 4.
          for (u64 i = 0; i < per_producer; ++i) tx.send((p << 32) | i).unwrap();
        });
    };
    auto check = [&](auto& rx) {
      std::vector<u64> next(kProducers, 0);
      u64 count = 0;
      for (u64& v : rx) {
        u64 p = v >> 32, i = v & 0xffffffff;
        ASSERT_LT(p, kProducers);
        // next[p] is the index due from producer p. A lost value shows as an index above it, a
        // repeated or late one as an index below it.
        ASSERT_EQ(i, next[p]) << "producer " << p;
        ++next[p];
        ++count;
      }
      EXPECT_EQ(count, kProducers * per_producer);
    };
    if (bounded) {
      auto [tx, rx] = sync_channel<u64>(64);
      start(std::move(tx));
      check(rx);
    } else {
      auto [tx, rx] = channel<u64>();
      start(std::move(tx));
      check(rx);
    }
    // The receiving loop ends only once all senders are gone, so by now the producers have sent
    // everything.
    for (auto& t : producers) t.join();
  }
}
