#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "nusk/panicking/panic_count.hpp"
#include "nusk/sys_common/thread_local_dtor.hpp"
#include "nusk/sys_common/thread_local_key.hpp"
#include "nusk/thread/local.hpp"
#include "nusk/thread/thread.hpp"
#include "panic_regex.hpp"
#include "test_sink.hpp"

using nusk::thread::AccessError;
using nusk::thread::local::fast::DtorState;

namespace {

// What the destructors of this file's keys saw, in the order they ran.
std::vector<std::string> last_journal;

// A value that writes to the journal when it goes and then runs a probe:
// the probe is where a destructor reaches for other keys.
struct Probe {
  std::string name;
  void (*on_drop)() = nullptr;
  Probe(std::string n, void (*f)()) : name(std::move(n)), on_drop(f) {}
  Probe(Probe&& o) noexcept : name(std::move(o.name)), on_drop(o.on_drop) { o.on_drop = nullptr; }
  ~Probe() {
    if (on_drop == nullptr) return;
    last_journal.push_back("drop " + name);
    on_drop();
  }
};

struct Counter {
  int value = 0;
};

int counter_inits = 0;
VORN_THREAD_LOCAL(Counter, COUNTER, (++counter_inits, Counter{}));

void note(const std::string& s) { last_journal.push_back(s); }

// A (registered first) and B (second): glibc runs thread-exit destructors
// newest first, so B goes while A lives, and A goes after B.
// Declared first: the two destructors refer to each other.
extern const nusk::thread::LocalKey<Probe> A;
extern const nusk::thread::LocalKey<Probe> B;
VORN_THREAD_LOCAL(Probe, A, Probe("A", [] {
                    note(A.try_with([](Probe&) {}).is_ok() ? "A sees A" : "A: A destroyed");
                    note(B.try_with([](Probe&) {}).is_ok() ? "A sees B" : "A: B destroyed");
                  }));
VORN_THREAD_LOCAL(Probe, B, Probe("B", [] {
                    note(A.try_with([](Probe& a) { return a.name; }).unwrap_or("A destroyed") == "A" ? "B sees A"
                                                                                                     : "B: A gone");
                  }));

// A key first touched by another key's destructor, during thread exit.
VORN_THREAD_LOCAL(Probe, LATE, Probe("LATE", [] {}));
VORN_THREAD_LOCAL(Probe, EARLY, Probe("EARLY", [] {
                    (void)LATE.with([](Probe&) { return 0; });
                    note("EARLY made LATE");
                  }));

// A destructor that uses its own key through `with`.
VORN_THREAD_LOCAL(Probe, SELF, Probe("SELF", [] { SELF.with([](Probe&) {}); }));

// The panic count (destructor-free) read during thread exit.
VORN_THREAD_LOCAL(Probe, COUNT_PROBE, Probe("COUNT_PROBE", [] {
                    note("panic count " + std::to_string(nusk::panicking::panic_count::get()));
                    note(nusk::thread::panicking() ? "panicking" : "not panicking");
                  }));

// Values whose initialiser reaches the same key once more before it is
// done: the nested access makes a value first, which the outer one then
// replaces. Every value made is destroyed, whether or not its type moves.
template <bool Movable>
struct Nested {
  static inline int live = 0;
  int depth;
  explicit Nested(int d) : depth(d) { ++live; }
  Nested(Nested&& o) requires Movable : depth(o.depth) { ++live; }
  Nested(const Nested&) = delete;
  ~Nested() { --live; }
};

int nested_inits = 0;
extern const nusk::thread::LocalKey<Nested<true>> NESTED_MOVABLE;
extern const nusk::thread::LocalKey<Nested<false>> NESTED_PINNED;
VORN_THREAD_LOCAL(Nested<true>, NESTED_MOVABLE,
                  Nested<true>(++nested_inits == 1 ? NESTED_MOVABLE.with([](auto& n) { return n.depth + 1; }) : 0));
VORN_THREAD_LOCAL(Nested<false>, NESTED_PINNED,
                  Nested<false>(++nested_inits == 1 ? NESTED_PINNED.with([](auto& n) { return n.depth + 1; }) : 0));

template <class F>
void on_fresh_thread(F f) {
  last_journal.clear();
  std::thread(f).join();
}

}  // namespace

TEST(LocalKey, EachThreadInitialisesItsOwnValueOnce) {
  counter_inits = 0;
  COUNTER.with([](Counter& c) { c.value = 5; });
  Counter* here = COUNTER.with([](Counter& c) { return &c; });
  EXPECT_EQ(COUNTER.with([](Counter& c) { return c.value; }), 5);
  int elsewhere = -1;
  Counter* there = nullptr;
  std::thread([&] {
    elsewhere = COUNTER.with([](Counter& c) { return c.value; });
    there = COUNTER.with([](Counter& c) { return &c; });
  }).join();
  EXPECT_EQ(elsewhere, 0);
  EXPECT_NE(here, there);
  EXPECT_EQ(counter_inits, 2);

  static VORN_THREAD_LOCAL(int, IN_A_FUNCTION, 40 + 1);
  EXPECT_EQ(IN_A_FUNCTION.with([](int& v) { return v++; }), 41);
  EXPECT_EQ(IN_A_FUNCTION.with([](int& v) { return v; }), 42);
}

TEST(LocalKey, DestructorsSeeLiveKeysAndNotDestroyedOnes) {
  on_fresh_thread([] {
    A.with([](Probe&) {});
    B.with([](Probe&) {});
  });
  EXPECT_EQ(last_journal,
            (std::vector<std::string>{"drop B", "B sees A", "drop A", "A: A destroyed", "A: B destroyed"}));
}

TEST(LocalKey, ADestructorMayMakeAnotherKeysValue) {
  on_fresh_thread([] { EARLY.with([](Probe&) {}); });
  // LATE was made during thread exit and still destroyed in it.
  EXPECT_EQ(last_journal, (std::vector<std::string>{"drop EARLY", "EARLY made LATE", "drop LATE"}));
}

TEST(LocalKey, ValueMadeByANestedAccessDuringInitialisationIsDestroyed) {
  auto check = [](const char* name, const auto& key, int& live) {
    SCOPED_TRACE(name);
    nested_inits = 0;
    int depth = -1, live_inside = -1;
    std::thread([&] {
      depth = key.with([](auto& n) { return n.depth; });
      live_inside = live;
    }).join();
    EXPECT_EQ(depth, 1) << "the outer initialisation's value is the one kept";
    EXPECT_EQ(live_inside, 1);
    EXPECT_EQ(live, 0);
    EXPECT_EQ(nested_inits, 2);
  };
  check("movable", NESTED_MOVABLE, Nested<true>::live);
  check("cannot move", NESTED_PINNED, Nested<false>::live);
}

TEST(LocalKey, WithPanicsInsideItsOwnDestructor) {
  EXPECT_DEATH(on_fresh_thread([] { SELF.with([](Probe&) {}); }),
               test_support::panic_regex(
                   "cannot access a Thread Local Storage value during or after destruction: AccessError"));
}

TEST(LocalKey, DestructorFreeValuesNeverRegisterAndStayUsable) {
  static constinit thread_local nusk::thread::local::fast::Key<int> plain;
  static constinit thread_local nusk::thread::local::fast::Key<std::string> owning;
  std::thread([] {
    EXPECT_EQ(*plain.get([] { return 4; }), 4);
    EXPECT_EQ(plain.dtor_state(), DtorState::Unregistered);
    EXPECT_EQ(*owning.get([] { return std::string("x"); }), "x");
    EXPECT_EQ(owning.dtor_state(), DtorState::Registered);
  }).join();

  on_fresh_thread([] { COUNT_PROBE.with([](Probe&) {}); });
  EXPECT_EQ(last_journal, (std::vector<std::string>{"drop COUNT_PROBE", "panic count 0", "not panicking"}));
}

TEST(LocalKey, DestroyedValueIsGoneForGood) {
  // destroy_value as the C library would call it, then more accesses.
  static constinit thread_local nusk::thread::local::fast::Key<std::string> key;
  std::thread([] {
    int made = 0;
    auto init = [&] {
      ++made;
      return std::string("v");
    };
    ASSERT_TRUE(key.get(init).is_some());
    nusk::thread::local::fast::Key<std::string>::destroy_value(&key);
    EXPECT_EQ(key.dtor_state(), DtorState::RunningOrHasRun);
    EXPECT_TRUE(key.get(init).is_none());
    EXPECT_EQ(made, 1);
  }).join();
}

TEST(AccessError, Texts) {
  EXPECT_EQ(test_support::format_with<vesh::fmt::Display>(AccessError{}, [](vesh::fmt::Formatter&) {}),
            "already destroyed");
  EXPECT_EQ(test_support::format_with<vesh::fmt::Debug>(AccessError{}, [](vesh::fmt::Formatter&) {}), "AccessError");
}

namespace {

std::vector<std::string> fallback_journal;

void fallback_second(void* name) { fallback_journal.push_back(static_cast<const char*>(name)); }
void fallback_first(void* name) {
  fallback_journal.push_back(static_cast<const char*>(name));
  nusk::sys_common::thread_local_dtor::register_dtor_fallback(const_cast<char*>("registered while running"),
                                                              &fallback_second);
}

}  // namespace

TEST(ThreadLocalDtorFallback, RunsInOrderAndThenWhatTheDestructorsRegistered) {
  fallback_journal.clear();
  std::thread([] {
    using nusk::sys_common::thread_local_dtor::register_dtor_fallback;
    register_dtor_fallback(const_cast<char*>("first"), &fallback_first);
    register_dtor_fallback(const_cast<char*>("second"), &fallback_second);
  }).join();
  EXPECT_EQ(fallback_journal, (std::vector<std::string>{"first", "second", "registered while running"}));
}

namespace {

int static_key_drops = 0;
constinit nusk::sys_common::thread_local_key::StaticKey STATIC_KEY{[](void*) { ++static_key_drops; }};

}  // namespace

TEST(StaticKey, CreatedOnceWithItsDestructor) {
  pthread_key_t k = STATIC_KEY.key();
  EXPECT_NE(k, 0u);
  EXPECT_EQ(STATIC_KEY.key(), k);
  int here = 1, there = 2;
  STATIC_KEY.set(&here);
  std::thread([&] {
    EXPECT_EQ(STATIC_KEY.get(), nullptr);
    STATIC_KEY.set(&there);
  }).join();
  EXPECT_EQ(STATIC_KEY.get(), &here);
  EXPECT_EQ(static_key_drops, 1);  // only the thread that set a value
  STATIC_KEY.set(nullptr);
}

TEST(StaticKey, KeyZeroIsReplaced) {
  EXPECT_EXIT(
      {
        // Free key 0 (whoever holds it in this child), so that the next
        // creation yields it.
        (void)pthread_key_delete(0);
        nusk::sys_common::thread_local_key::StaticKey key{nullptr};
        pthread_key_t k = key.key();
        int v = 0;
        key.set(&v);
        // Key 0 was handed back, not kept.
        bool zero_deleted = pthread_setspecific(0, &v) != 0;
        // _exit: gtest owned key 0 and would fail deleting it again.
        _exit(k != 0 && key.get() == &v && zero_deleted ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
