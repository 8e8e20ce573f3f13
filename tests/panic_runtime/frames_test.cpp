// Panics through frames whose exception tables g++ or clang++ wrote (see
// frames.cpp), and through a hand-written frame with a malformed table.

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "panic_runtime/exception.hpp"
#include "panic_runtime/try_call.hpp"
#include "test_payload.hpp"

extern "C" {
void frames_cleanups(void (*fn)(void*), void* data);
void frames_rethrow(void (*fn)(void*), void* data);
void frames_plain(void (*fn)(void*), void* data);
void bad_lsda_frame(void (*fn)(void*), void* data);
}

namespace {

std::vector<int> events;

struct Panic {
  test_support::PayloadCounts counts;
  test_support::TestPayload payload{&counts, 7};
  vesh::u32 code = 0;
};

void raise(void* p) {
  Panic* panic = static_cast<Panic*>(p);
  vesh::panic::BoxMeUp ref(panic->payload);
  panic->code = __vorn_start_panic(&ref);
}

void nothing(void*) {}

// The frame chain that a test runs inside the catching frame.
struct Chain {
  explicit Chain(void (*r)(Panic*)) : run(r) {}
  void (*run)(Panic*);
  Panic panic;
};

class Frames : public testing::Test {
 protected:
  void SetUp() override { events.clear(); }

  // Runs `chain` in a catching frame; true when a panic landed there. The
  // payload is checked and freed.
  static bool run(Chain& chain) {
    _Unwind_Exception* exception = nullptr;
    bool landed = panic_runtime::try_call([](void* c) { static_cast<Chain*>(c)->run(&static_cast<Chain*>(c)->panic); },
                                          &chain, &exception);
    if (landed) {
      vesh::any::RawBox box = __vorn_panic_cleanup(exception);
      EXPECT_EQ(box.downcast<test_support::Message>()->value, 7);
      test_support::free_box(box);
      EXPECT_EQ(chain.panic.counts.taken, 1);
      EXPECT_EQ(chain.panic.counts.dropped, 1);
    }
    return landed;
  }
};

}  // namespace

extern "C" void frames_record(int event) { events.push_back(event); }

TEST_F(Frames, ReturnWithoutPanic) {
  Chain chain([](Panic* p) { frames_rethrow([](void* d) { frames_cleanups(&nothing, d); }, p); });
  EXPECT_FALSE(run(chain));
  EXPECT_EQ(events, (std::vector<int>{1, 2, 3, 11, 4, 10}));
}

TEST_F(Frames, CleanupsRunInnermostFirst) {
  Chain chain([](Panic* p) { frames_cleanups(&raise, p); });
  EXPECT_TRUE(run(chain));
  EXPECT_EQ(events, (std::vector<int>{1, 2, 11, 10}));
}

TEST_F(Frames, CatchingFrameThatRethrows) {
  // The rethrowing frame stops the first search; its rethrow starts a
  // second one that passes the plain frame and ends in the catching frame.
  Chain chain([](Panic* p) {
    frames_plain([](void* d) { frames_rethrow([](void* e) { frames_cleanups(&raise, e); }, d); }, p);
  });
  EXPECT_TRUE(run(chain));
  EXPECT_EQ(events, (std::vector<int>{30, 1, 2, 11, 10, 20}));
}

TEST_F(Frames, MalformedTableFailsTheRaise) {
  EXPECT_EXIT(
      {
        Chain chain([](Panic* p) { bad_lsda_frame(&raise, p); });
        bool landed = run(chain);
        // _exit: the exception of a failed raise stays allocated.
        _exit(landed ? 100 : static_cast<int>(chain.panic.code));
      },
      testing::ExitedWithCode(_URC_FATAL_PHASE1_ERROR), "");
}
