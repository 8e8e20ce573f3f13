/*
 * Follows a panic from the raising call through the hook and the unwinding to the error that
 * catch_unwind returns. The fixture swaps in a hook that appends a Seen record to seen_, so a test
 * empties seen_ before a raise whose record it wants at index 0, and asserts the size before it
 * reads that entry. The panic counts are read inside the hook and again after the catch, where
 * they must be back at their earlier values. The payload tests at the end need neither hook nor
 * unwinding: they drive payload objects directly through BoxMeUp, borrowing with get and taking
 * ownership with take_box.
 */
#include "nusk/panic.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nusk/panicking/panic_count.hpp"
#include "nusk/panicking/payload.hpp"
#include "nusk/thread/thread.hpp"
#include "pilv/string.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/panicking/panic_format.hpp"

namespace {

using namespace vesh::literals;
using nusk::panicking::panic_count::GLOBAL_PANIC_COUNT;
using vesh::panic::Location;
using vesh::panic::PanicInfo;

// Copies by pointer and length, so the bytes need no terminator.
std::string text(vesh::str s) { return std::string(reinterpret_cast<const char*>(s.as_ptr()), s.len()); }

const Location HERE = Location::internal_constructor("src/main", 3, 5);

struct Seen {
  std::string payload;  // "" when the payload is not text
  bool has_message;
  std::string file;
  vesh::u32 line;
  vesh::u32 col;
  // Read while the hook runs, so a first, unnested panic gives 1 here and 0 again once it has been
  // caught.
  vesh::usize local_count;
};

// Replaces the process's hook with one that records what it sees, and puts
// the previous one back afterwards.
class PanicTest : public testing::Test {
 protected:
  // TearDown leaves only a moved-from hook, whose destruction cannot panic.
  ~PanicTest() noexcept override {}

  void SetUp() override {
    // Taken before set_hook, since afterwards take_hook would return the recording hook instead of
    // the one to restore.
    previous_.emplace(nusk::panic::take_hook());
    // The lambda holds this, so it must not stay installed after the fixture is gone; TearDown
    // replaces it.
    nusk::panic::set_hook([this](const PanicInfo& info) {
      const Location& at = info.location().unwrap();
      seen_.push_back({text(nusk::panic::payload_as_str(info.payload()).unwrap_or("")), info.message().is_some(),
                       text(at.file()), at.line(), at.column(), nusk::panicking::panic_count::get()});
    });
  }
  void TearDown() override { nusk::panic::set_hook(std::move(*previous_)); }

  std::vector<Seen> seen_;

 private:
  // Optional because the hook to keep exists only once SetUp has run.
  std::optional<nusk::panic::Hook> previous_;
};

TEST_F(PanicTest, CatchUnwindReturnsThePayloadAndTheThreadRecovers) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    std::function<void(const pilv::AnyBox&)> check;
  };
  // The two entry points leave different payload types. vesh::panicking::panic arrives as an owned
  // pilv::String even for a plain literal, while begin_panic keeps what it was given: a literal as
  // vesh::str, a String as String, 42 as int.
  const std::vector<Case> cases = {
      {"static text", [] { vesh::panicking::panic("boom", HERE); },
       [](const pilv::AnyBox& p) {
         ASSERT_TRUE(p.is<pilv::String>());
         EXPECT_EQ(text(*p.downcast<pilv::String>()), "boom");
       }},
      {"formatted", [] { vesh::panicking::panic("{}-{}"_f, 1, 2); },
       [](const pilv::AnyBox& p) {
         ASSERT_TRUE(p.is<pilv::String>());
         EXPECT_EQ(text(*p.downcast<pilv::String>()), "1-2");
       }},
      {"begin_panic with text", [] { nusk::panicking::begin_panic("static"); },
       [](const pilv::AnyBox& p) {
         ASSERT_TRUE(p.is<vesh::str>());
         EXPECT_EQ(text(*p.downcast<vesh::str>()), "static");
       }},
      {"begin_panic with an owned text", [] { nusk::panicking::begin_panic(pilv::String::from("owned")); },
       [](const pilv::AnyBox& p) {
         ASSERT_TRUE(p.is<pilv::String>());
         EXPECT_EQ(text(*p.downcast<pilv::String>()), "owned");
       }},
      {"begin_panic with an integer", [] { nusk::panicking::begin_panic(42); },
       [](const pilv::AnyBox& p) {
         ASSERT_TRUE(p.is<int>());
         EXPECT_EQ(*p.downcast<int>(), 42);
         // An integer has no text form, which is also why the hook records "" for this case.
         EXPECT_TRUE(nusk::panic::payload_as_str(p.as_ref()).is_none());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen_.clear();
    // The global count is compared with its value before the raise and not with zero, so the check
    // does not depend on what the process did earlier.
    const vesh::usize global = GLOBAL_PANIC_COUNT.load();
    auto r = nusk::panic::catch_unwind([&] { c.raise(); });
    ASSERT_TRUE(r.is_err());
    c.check(r.unwrap_err());
    EXPECT_FALSE(nusk::thread::panicking());
    EXPECT_EQ(nusk::panicking::panic_count::get(), 0u);
    EXPECT_EQ(GLOBAL_PANIC_COUNT.load(), global);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].local_count, 1u) << "the hook runs on a thread that counts as panicking";
  }
}

TEST_F(PanicTest, CatchUnwindPassesResultsAndUnwindsThroughDestructors) {
  EXPECT_EQ(nusk::panic::catch_unwind([] { return 7; }).unwrap(), 7);
  EXPECT_TRUE(nusk::panic::catch_unwind([] {}).is_ok());

  int dropped = 0;
  struct Guard {
    int* dropped;
    ~Guard() { ++*dropped; }
  };
  auto r = nusk::panic::catch_unwind([&]() -> int {
    Guard outer{&dropped};
    [&] {
      Guard inner{&dropped};
      vesh::panicking::panic("boom");
    }();
    return 1;
  });
  EXPECT_TRUE(r.is_err());
  // The panic leaves the inner lambda first and then the outer one, so each Guard is destroyed
  // once: 0 + 1 + 1 = 2.
  EXPECT_EQ(dropped, 2);
  EXPECT_TRUE(seen_.size() == 1 && seen_[0].payload == "boom");
}

TEST_F(PanicTest, HookSeesPayloadMessageAndLocation) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    std::string payload;
    // Tells the entry points apart: begin_panic delivers the text "plain" as payload but no
    // message, so text in the payload does not imply a message.
    bool has_message;
  };
  const std::vector<Case> cases = {
      {"formatted entry point", [] { vesh::panicking::panic("{} {}"_f, "x", 1); }, "x 1", true},
      {"static text entry point", [] { vesh::panicking::panic("boom", HERE); }, "boom", true},
      {"begin_panic", [] { nusk::panicking::begin_panic("plain", HERE); }, "plain", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen_.clear();
    (void)nusk::panic::catch_unwind([&] { c.raise(); });
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].payload, c.payload);
    EXPECT_EQ(seen_[0].has_message, c.has_message);
  }

  seen_.clear();
  (void)nusk::panic::catch_unwind([] { vesh::panicking::panic("boom", HERE); });
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].file, "src/main");
  EXPECT_EQ(seen_[0].line, 3u);
  EXPECT_EQ(seen_[0].col, 5u);

  // The default argument records the line the panic is written on.
  seen_.clear();
  // The panic must stay on the very next line; anything put between the two makes the expected
  // number wrong.
  const vesh::u32 line = __LINE__ + 1;
  (void)nusk::panic::catch_unwind([] { vesh::panicking::panic("here"); });
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].line, line);
  EXPECT_NE(seen_[0].file.find("panic_test.cpp"), std::string::npos) << seen_[0].file;

  // Its column is where the compiler places the call: the first character
  // (column 5 here, clang++) or the opening parenthesis (27, g++).
  seen_.clear();
  (void)nusk::panic::catch_unwind([] {
    // The columns depend on this line's layout: four spaces put the first character in column 5,
    // and the 22 characters of the qualified name put the parenthesis in column 27. Indenting it
    // differently breaks the check.
    vesh::panicking::panic("here");
  });
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_TRUE(seen_[0].col == 5 || seen_[0].col == 27) << seen_[0].col;
}

TEST_F(PanicTest, ResumeUnwindRunsNoHookAndKeepsThePayload) {
  auto first = nusk::panic::catch_unwind([] { vesh::panicking::panic("boom"); });
  ASSERT_EQ(seen_.size(), 1u);
  pilv::AnyBox payload = std::move(first).unwrap_err();
  // Noted before the box is moved into the lambda, to prove later that no new box was made.
  const void* address = payload.as_ref().data;

  const vesh::usize global = GLOBAL_PANIC_COUNT.load();
  auto second = nusk::panic::catch_unwind([&] { nusk::panic::resume_unwind(std::move(payload)); });
  ASSERT_TRUE(second.is_err());
  // Still the one record from the first panic: resume_unwind added none.
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(second.unwrap_err().as_ref().data, address) << "the same box travels on";
  EXPECT_EQ(nusk::panicking::panic_count::get(), 0u);
  EXPECT_EQ(GLOBAL_PANIC_COUNT.load(), global);
}

TEST_F(PanicTest, TakeHookReturnsTheCustomHookThenTheDefault) {
  vesh::str boom = "boom";
  PanicInfo info(nullptr, &HERE);
  // The payload is a bare pointer with a type table, so boom has to outlive the calls that read
  // info.
  info.set_payload({&boom, vesh::any::AnyVTable::of<vesh::str>()});

  nusk::panic::Hook custom = nusk::panic::take_hook();
  custom(info);
  ASSERT_EQ(seen_.size(), 1u) << "the first take returns the hook that was set";

  // Nothing was set since the first take, so this one yields the default hook.
  nusk::panic::Hook fallback = nusk::panic::take_hook();
  testing::internal::CaptureStderr();
  fallback(info);
  int number = 42;
  info.set_payload({&number, vesh::any::AnyVTable::of<int>()});
  fallback(info);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(seen_.size(), 1u);
  // Not named by start-up here; the note may have been used up by an
  // earlier panic of this process.
  const std::string first = "thread '<unnamed>' panicked at 'boom', src/main:3:5\n";
  // An int payload has no text to print, so the default hook writes Box<Any> in its place.
  const std::string second = "thread '<unnamed>' panicked at 'Box<Any>', src/main:3:5\n";
  EXPECT_EQ(err.substr(0, first.size()), first) << err;
  // Searched for anywhere, because the note may stand between the two messages.
  EXPECT_NE(err.find(second), std::string::npos) << err;
}

// Counts how often it is formatted.
struct Counted {
  // A pointer lets the const display method count in the test's own variable.
  int* formatted;
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const {
    ++*formatted;
    return f.write_str("counted");
  }
};

TEST(PanicPayload, FormatsTheMessageOnlyWhenAskedAndOnlyOnce) {
  int formatted = 0;
  Counted value{&formatted};
  auto args = vesh::fmt::format_args("<{}>"_f, value);
  const vesh::fmt::Arguments& message = args;
  nusk::panicking::begin_panic_handler::PanicPayload payload(&message);
  vesh::panic::BoxMeUp ref(payload);
  // Building the arguments and the payload formats nothing; the first get does, and the second get
  // and take_box reuse that text, so the count ends at 1.
  EXPECT_EQ(formatted, 0);
  EXPECT_EQ(text(*ref.get().downcast<pilv::String>()), "<counted>");
  (void)ref.get();
  pilv::AnyBox taken = pilv::AnyBox::from_raw(ref.take_box());
  EXPECT_EQ(formatted, 1);
  ASSERT_TRUE(taken.is<pilv::String>());
  EXPECT_EQ(text(*taken.downcast<pilv::String>()), "<counted>");
}

TEST(PanicPayload, RewrapBoxHandsOverTheSameBox) {
  pilv::AnyBox box = pilv::AnyBox::new_(pilv::String::from("kept"));
  const void* address = box.as_ref().data;
  nusk::panicking::vorn_panic_without_hook_::RewrapBox rewrap(std::move(box));
  vesh::panic::BoxMeUp ref(rewrap);
  EXPECT_TRUE(ref.get().is<pilv::String>());
  pilv::AnyBox out = pilv::AnyBox::from_raw(ref.take_box());
  EXPECT_EQ(out.as_ref().data, address);
  // Once the box is taken, get shows a Unit in its place.
  EXPECT_TRUE(ref.get().is<vesh::Unit>());
}

TEST(PanicPayloadDeathTest, StaticPayloadTakenTwiceAborts) {
  nusk::panicking::begin_panic_::PanicPayload<vesh::str> payload(vesh::str("once"));
  vesh::panic::BoxMeUp ref(payload);
  pilv::AnyBox first = pilv::AnyBox::from_raw(ref.take_box());
  EXPECT_TRUE(first.is<vesh::str>());
  // The child process aborts, not this one, so the payload is still in its taken state for the
  // check of get below.
  EXPECT_EXIT((void)ref.take_box(), testing::KilledBySignal(SIGABRT), "");
  EXPECT_EXIT((void)ref.get(), testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
