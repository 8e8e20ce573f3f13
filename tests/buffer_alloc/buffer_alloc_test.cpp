// What the growable buffers and the sorts ask of the allocator, seen from
// outside.
//
// This program defines the allocation entry points itself. The library's
// calls bind to these definitions (they are exported, so the program's own
// come first), which note each call while a test records and hand it on to
// the library's definitions found with dlsym(RTLD_NEXT).

#include <dlfcn.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pilv/borrow/cow.hpp"
#include "pilv/slice/sort.hpp"
#include "pilv/str_/case.hpp"
#include "pilv/str_/owned.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"

using vesh::u8;
using vesh::usize;

namespace {

// The order matters: operator<< uses the value as an index into its array of names.
enum class Fn { Alloc, AllocZeroed, Realloc, Dealloc };

// One logged request. The defaulted comparison looks at all four fields, so new_size must be 0 for
// everything but a reallocation, where size holds the old size.
struct Call {
  Fn fn;
  usize size, align, new_size;
  bool operator==(const Call&) const = default;
};

// Lets gtest print the logs when they differ, for example "realloc(8, 1 -> 16)".
std::ostream& operator<<(std::ostream& os, const Call& c) {
  const char* names[] = {"alloc", "alloc_zeroed", "realloc", "dealloc"};
  os << names[static_cast<int>(c.fn)] << "(" << c.size << ", " << c.align;
  if (c.fn == Fn::Realloc) os << " -> " << c.new_size;
  return os << ")";
}

// A fixed log: recording must not allocate.
Call g_log[16];
int g_count = 0;
// Set only while record() runs its body, so requests made by the surrounding test code stay out of
// the log.
bool g_recording = false;

// Requests after the sixteenth are not logged, so an expected list has to be shorter than that to
// be told apart from a longer run.
void note(Fn fn, usize size, usize align, usize new_size = 0) {
  if (g_recording && g_count < 16) g_log[g_count++] = {fn, size, align, new_size};
}

// Runs the body with logging on. The vector is built only after logging stops. The body must catch
// its own exceptions, since the flag is cleared only when it returns.
template <class F>
std::vector<Call> record(F&& body) {
  g_count = 0;
  g_recording = true;
  body();
  g_recording = false;
  return std::vector<Call>(g_log, g_log + g_count);
}

// Looks past this program's own definition to the next one of that name; calling the name directly
// would come straight back here and recurse. The cast is unchecked, so F has to match the
// signature exactly.
template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// The request is noted before it is forwarded, so it is logged whatever the outcome. The static
// pointer is looked up on the first call and reused. The other three entry points work the same
// way.
u8* __vorn_alloc(usize size, usize align) noexcept {
  note(Fn::Alloc, size, align);
  static auto real = next<u8* (*)(usize, usize)>("__vorn_alloc");
  return real(size, align);
}
u8* __vorn_alloc_zeroed(usize size, usize align) noexcept {
  note(Fn::AllocZeroed, size, align);
  static auto real = next<u8* (*)(usize, usize)>("__vorn_alloc_zeroed");
  return real(size, align);
}
// The pointer is forwarded but not logged, because addresses differ between runs.
u8* __vorn_realloc(u8* ptr, usize old_size, usize align, usize new_size) noexcept {
  note(Fn::Realloc, old_size, align, new_size);
  static auto real = next<u8* (*)(u8*, usize, usize, usize)>("__vorn_realloc");
  return real(ptr, old_size, align, new_size);
}
void __vorn_dealloc(u8* ptr, usize size, usize align) noexcept {
  note(Fn::Dealloc, size, align);
  static auto real = next<void (*)(u8*, usize, usize)>("__vorn_dealloc");
  real(ptr, size, align);
}

}  // extern "C"

// Each case runs a body and compares the complete log, so an extra, missing or reordered request
// fails as well as a wrong size.
TEST(BufferAlloc, Requests) {
  static const u8 kValid[] = {'a', 'b', 'c'};
  const std::vector<Call> none;
  struct Case {
    const char* name;
    // std::function gives lambdas of different types one type to share in the array.
    std::function<void()> body;
    std::vector<Call> calls;
  } cases[] = {
      {"a zero byte fill takes zeroed memory", [] { pilv::Vec<u8>::from_elem(0, 1000); },
       {{Fn::AllocZeroed, 1000, 1, 0}, {Fn::Dealloc, 1000, 1, 0}}},
      {"another byte is written by a fill", [] { pilv::Vec<u8>::from_elem(7, 1000); },
       {{Fn::Alloc, 1000, 1, 0}, {Fn::Dealloc, 1000, 1, 0}}},
      {"growth passes the old size to realloc",
       [] {
         pilv::Vec<u8> v;
         // The first push takes room for 8 bytes; the ninth finds it full and doubles it to 16.
         for (u8 i = 0; i < 9; ++i) v.push(i);
       },
       {{Fn::Alloc, 8, 1, 0}, {Fn::Realloc, 8, 1, 16}, {Fn::Dealloc, 16, 1, 0}}},
      {"elements with a move constructor move to a new block",
       [] {
         pilv::Vec<std::string> v;
         // Room for 4 strings of 32 bytes makes 128; the fifth push needs 8 × 32 = 256. The
         // strings are moved across one by one, so the new block is allocated before the old one
         // is freed and realloc is not used.
         for (int i = 0; i < 5; ++i) v.push(std::string());
       },
       {{Fn::Alloc, 128, 8, 0}, {Fn::Alloc, 256, 8, 0}, {Fn::Dealloc, 128, 8, 0}, {Fn::Dealloc, 256, 8, 0}}},
      {"boxing shrinks to the length",
       [] {
         pilv::Vec<vesh::u32> v = pilv::Vec<vesh::u32>::with_capacity(8);
         v.push(1);
         // Capacity 8 is 32 bytes but one element needs 4, so the block is cut down, and the box
         // later frees it with that smaller size.
         auto b = std::move(v).into_boxed_slice();
       },
       {{Fn::Alloc, 32, 4, 0}, {Fn::Realloc, 32, 4, 4}, {Fn::Dealloc, 4, 4, 0}}},
      {"empty buffers never allocate",
       [] {
         pilv::Vec<u8> v;
         v.reserve_exact(0);
         v.shrink_to_fit();
         pilv::Vec<u8>::from_elem(0, 0);
         pilv::str_::repeat("ab", 0);
         pilv::str_::to_lowercase("");
         pilv::String::from_utf16({}).unwrap();
         std::vector<int> empty;
         pilv::Vec<int>::from_iter(empty.begin(), empty.end());
       },
       none},
      {"lossy decoding of valid input borrows",
       [] {
         pilv::String::from_utf8_lossy(vesh::Slice<const u8>(kValid));
         pilv::String::from_utf8_lossy({});
       },
       none},
      {"case mapping allocates once at the input's size", [] { pilv::str_::to_lowercase("ABC"); },
       {{Fn::Alloc, 3, 1, 0}, {Fn::Dealloc, 3, 1, 0}}},
      {"appending to a borrowed text allocates exactly the sum",
       [] {
         pilv::Cow<vesh::str> c("ab");
         // Two bytes plus three make 5, without spare room for later appends.
         c += "cde";
       },
       {{Fn::Alloc, 5, 1, 0}, {Fn::Dealloc, 5, 1, 0}}},
      {"repetition allocates once", [] { pilv::str_::repeat("abc", 1000); },
       {{Fn::Alloc, 3000, 1, 0}, {Fn::Dealloc, 3000, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(record(c.body), c.calls);
  }
}

TEST(SortAlloc, Requests) {
  std::vector<vesh::u64> twenty(20), many(10000);
  // 10007 is prime and larger than the count, so the values are all different and well scattered.
  for (usize i = 0; i < many.size(); ++i) many[i] = (i * 7919) % 10007;
  // Strictly descending, 20 down to 1, so the sort has real work to do.
  for (usize i = 0; i < twenty.size(); ++i) twenty[i] = 20 - i;
  EXPECT_EQ(record([&] { pilv::slice::sort(twenty); }), std::vector<Call>()) << "up to 20 elements sort in place";
  // This leaves `many` in ascending order, so the copies taken from it below start out sorted.
  EXPECT_EQ(record([&] { pilv::slice::sort_unstable(many); }), std::vector<Call>()) << "the unstable sort";
  // Longer: one block for the scratch buffer (half the length) and the run
  // stack, freed at the end, also when the comparison throws.
  struct Thrown {};
  for (usize n : {usize{21}, usize{10000}}) {
    for (bool fail : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (fail ? ", throwing" : ""));
      std::vector<vesh::u64> v(many.begin(), many.begin() + static_cast<std::ptrdiff_t>(n));
      usize count = 0;
      auto calls = record([&] {
        try {
          pilv::slice::sort_by(v, [&](vesh::u64 a, vesh::u64 b) {
            // Counting happens only in the failing runs. Any sort needs at least n - 1 comparisons
            // to know the order, so comparison n / 2 is reached: the 10th for 21 elements.
            if (fail && ++count == n / 2) throw Thrown{};
            return a < b;
          });
        } catch (const Thrown&) {
        }
      });
      // An assertion that stops the test, because the lines below index both entries.
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_EQ(calls[0].fn, Fn::Alloc);
      EXPECT_GE(calls[0].size, n / 2 * sizeof(vesh::u64));
      // The 2048 bytes leave room for the run stack without fixing its size: for 21 elements the
      // block may have 80 to 2128 bytes.
      EXPECT_LE(calls[0].size, n / 2 * sizeof(vesh::u64) + 2048);
      // The block must be returned with the size and alignment it was requested with, also when
      // the comparison threw.
      EXPECT_EQ(calls[1], (Call{Fn::Dealloc, calls[0].size, calls[0].align, 0}));
    }
  }
}
