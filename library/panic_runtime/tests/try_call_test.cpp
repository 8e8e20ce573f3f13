/*
 * Sends real panics and C++ exceptions through try_call and catch_exception, and checks which
 * frames run, in what order, and who owns the payload afterwards. The frames between the panic and
 * the catch append numbers to one shared event list, while the fixture's counters record when the
 * payload is taken and dropped. A caught exception is turned into the payload's box by
 * __vorn_panic_cleanup, and the test must then free that box. Cases that end the process run as
 * exit tests in a child process.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "panic_runtime/exception.hpp"
#include "panic_runtime/try_call.hpp"
#include "test_payload.hpp"

using namespace vesh;
using test_support::PayloadCounts;
using test_support::TestPayload;

namespace {

// Shared by all tests in the process, so SetUp empties it before each one.
std::vector<int> events;

// Records its id on unwinding and on a normal return alike.
struct Guard {
  int id;
  ~Guard() { events.push_back(id); }
};

// code is written only if __vorn_start_panic returns, which means that the panic could not be
// unwound.
struct PanicArgs {
  TestPayload* payload;
  u32 code = 0;
};

VORN_NOINLINE void raise(PanicArgs* args) {
  panic::BoxMeUp ref(*args->payload);
  args->code = __vorn_start_panic(&ref);
}

// Three C++ frames between the panic and the catching frame: two with
// destructors to run, one that catches everything and rethrows.
VORN_NOINLINE void inner(PanicArgs* args) {
  Guard g{3};
  raise(args);
  // Reached only if raise returns, so an expected list without 99 also proves that it did not.
  events.push_back(99);
}
VORN_NOINLINE void rethrowing(PanicArgs* args) {
  try {
    inner(args);
  } catch (...) {
    events.push_back(2);
    // The panic has to leave the handler again; swallowing it would abort the process.
    throw;
  }
}
VORN_NOINLINE void outer(void* data) {
  Guard g{1};
  rethrowing(static_cast<PanicArgs*>(data));
  events.push_back(98);
}

class TryCall : public testing::Test {
 protected:
  void SetUp() override { events.clear(); }
  // The order of these members matters: payload points to counts, and args to payload.
  PayloadCounts counts;
  TestPayload payload{&counts, 42};
  PanicArgs args{&payload};
};

}  // namespace

TEST_F(TryCall, ReturnsNormally) {
  int ran = 0;
  _Unwind_Exception* exception = nullptr;
  EXPECT_FALSE(panic_runtime::try_call([](void* p) { ++*static_cast<int*>(p); }, &ran, &exception));
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(exception, nullptr);

  // The closure's result travels inside the Ok value; a closure returning nothing works too.
  auto value = panic_runtime::catch_exception([] { return std::string("kept"); });
  ASSERT_TRUE(value.is_ok());
  EXPECT_EQ(value.value_unchecked(), "kept");
  EXPECT_TRUE(panic_runtime::catch_exception([&] { ++ran; }).is_ok());
  EXPECT_EQ(ran, 2);
}

TEST_F(TryCall, PanicUnwindsToTheCatchingFrame) {
  _Unwind_Exception* exception = nullptr;
  ASSERT_TRUE(panic_runtime::try_call(&outer, &args, &exception));
  // Innermost first: the guard in inner, the handler in rethrowing, then the guard in outer.
  EXPECT_EQ(events, (std::vector<int>{3, 2, 1}));
  ASSERT_NE(exception, nullptr);
  EXPECT_EQ(exception->exception_class, panic_runtime::EXCEPTION_CLASS);
  // The payload was taken once and now belongs to the exception; unwinding alone must not drop it.
  EXPECT_EQ(counts.taken, 1);
  EXPECT_EQ(counts.dropped, 0);

  any::RawBox box = __vorn_panic_cleanup(exception);
  ASSERT_TRUE(box.is<test_support::Message>());
  // The box holds the message that the payload gave up, not the payload object passed to the
  // panic.
  EXPECT_FALSE(box.is<test_support::TestPayload>());
  EXPECT_EQ(box.downcast<test_support::Message>()->value, 42);
  EXPECT_EQ(counts.dropped, 0);
  test_support::free_box(box);
  EXPECT_EQ(counts.dropped, 1);
}

TEST_F(TryCall, NearestCatchingFrameStopsThePanic) {
  struct Nested {
    PanicArgs* args;
    bool inner_landed = false;
    _Unwind_Exception* exception = nullptr;
  } nested{&args};
  auto run = [](void* p) {
    Nested* n = static_cast<Nested*>(p);
    Guard g{5};
    // The inner call stops the panic and returns, so guard 5 runs on an ordinary return, after 3,
    // 2 and 1, and the outer call reports nothing caught.
    n->inner_landed = panic_runtime::try_call(&outer, n->args, &n->exception);
  };
  _Unwind_Exception* outer_exception = nullptr;
  EXPECT_FALSE(panic_runtime::try_call(run, &nested, &outer_exception));
  EXPECT_TRUE(nested.inner_landed);
  EXPECT_EQ(events, (std::vector<int>{3, 2, 1, 5}));
  test_support::free_box(__vorn_panic_cleanup(nested.exception));
  EXPECT_EQ(counts.dropped, 1);
}

TEST_F(TryCall, CatchExceptionGivesTheException) {
  auto r = panic_runtime::catch_exception([&]() -> int {
    outer(&args);
    return 1;
  });
  ASSERT_TRUE(r.is_err());
  // The error is the raw exception, so it needs the same cleanup and freeing as one from try_call.
  test_support::free_box(__vorn_panic_cleanup(r.unwrap_err()));
  EXPECT_EQ(counts.taken, 1);
  EXPECT_EQ(counts.dropped, 1);
}

TEST_F(TryCall, ForeignExceptionIsNotAPanic) {
  EXPECT_EXIT(
      {
        _Unwind_Exception* exception = nullptr;
        if (panic_runtime::try_call([](void*) { throw 7; }, nullptr, &exception)) (void)__vorn_panic_cleanup(exception);
      },
      testing::KilledBySignal(SIGABRT), "^fatal runtime error: Vorn cannot catch foreign exceptions\n$");
}

namespace {

// A payload whose destruction shows on standard error, so that a dying
// process can tell it happened before the fatal message.
struct Loud {
  // Written directly with write, because buffered output could be lost when the process aborts.
  // The text is 16 bytes long with its newline.
  ~Loud() { (void)!::write(2, "payload dropped\n", 16); }
};
struct LoudPayload {
  any::RawBox take_box() { return {new Loud, any::AnyVTable::of<Loud>()}; }
  any::AnyRef get() { return {this, any::AnyVTable::of<LoudPayload>()}; }
};

}  // namespace

TEST_F(TryCall, SwallowedPanicAborts) {
  EXPECT_EXIT(
      {
        _Unwind_Exception* exception = nullptr;
        panic_runtime::try_call(
            [](void*) {
              // Leaving the handler without a rethrow deletes the exception, which drops the
              // payload and then aborts. The expected output fixes that order.
              try {
                LoudPayload p;
                panic::BoxMeUp ref(p);
                __vorn_start_panic(&ref);
              } catch (...) {
              }
            },
            nullptr, &exception);
      },
      testing::KilledBySignal(SIGABRT), "^payload dropped\nfatal runtime error: Vorn panics must be rethrown\n$");
}

TEST_F(TryCall, NoCatchingFrameIsEndOfStack) {
  // A thread of its own: the frames of the test runner catch everything.
  EXPECT_EXIT(
      {
        pthread_t thread;
        pthread_create(
            &thread, nullptr,
            [](void* p) -> void* {
              // The search finds no handler, so no frame is unwound and raise returns with the
              // code stored in args. The join makes that code visible to the thread that exits
              // with it; 100 reports a payload that was not taken exactly once.
              raise(static_cast<PanicArgs*>(p));
              return nullptr;
            },
            &args);
        pthread_join(thread, nullptr);
        // _exit: the exception stays allocated, as it does when the panic
        // handler aborts after such a failure.
        _exit(counts.taken == 1 ? static_cast<int>(args.code) : 100);
      },
      testing::ExitedWithCode(_URC_END_OF_STACK), "");
}
