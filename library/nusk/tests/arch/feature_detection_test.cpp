/*
 * Checks x86 feature detection in two ways: against a made-up processor, where each rule can be
 * tried alone, and against the real one, where the answers must match the compiler's query and the
 * kernel's flags. Detected features travel as a 64-bit set in which a feature's enum value is its
 * bit number; the helpers turn such sets into sets of names so that a failed comparison prints
 * readable text. The fake processor hands its own address to the detector as the context of two
 * callbacks. The tests on the real machine go through the process-wide cache, whereas the cache
 * test fills one of its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "nusk/arch/is_x86_feature_detected.hpp"
#include "nusk/arch/x86/cache.hpp"
#include "nusk/arch/x86/detect.hpp"
#include "nusk/arch/x86/feature.hpp"
#include "nusk/panic.hpp"
#include "pilv/string.hpp"
#include "vesh/arch/cpu_features.hpp"

using nusk::arch::x86::CpuidResult;
using nusk::arch::x86::CpuidSource;
using nusk::arch::x86::Feature;
using nusk::arch::x86::FEATURE_COUNT;
using vesh::u32;
using vesh::u64;

namespace {

// Built from pointer and length, so the name needs no terminating NUL.
std::string name_of(Feature f) {
  vesh::str s = nusk::arch::x86::to_str(f);
  return std::string(s.data(), s.len());
}

std::set<std::string> names_in(u64 set) {
  std::set<std::string> out;
  // Walks the listed features instead of the bits, so bits that belong to no feature are ignored.
  for (Feature f : nusk::arch::x86::features())
    if ((set >> static_cast<int>(f)) & 1) out.insert(name_of(f));
  return out;
}

// All 64 bits are set, more than there are features; names_in drops the surplus.
std::set<std::string> all_names() { return names_in(~u64{0}); }

// Takes the names by value, so the caller's set is untouched. Erasing a name that isn't there does
// nothing. Braced lists of literals choose this overload, ready-made sets the one below.
std::set<std::string> without(std::set<std::string> names, std::initializer_list<const char*> gone) {
  for (const char* g : gone) names.erase(g);
  return names;
}

// rfind with position 0 can match only at the start, which makes it a prefix test. It also
// collects avx512gfni, avx512vaes and avx512vpclmulqdq, whose kernel flags carry no such prefix.
std::set<std::string> avx512_names() {
  std::set<std::string> out;
  for (const std::string& n : all_names())
    if (n.rfind("avx512", 0) == 0) out.insert(n);
  return out;
}

std::set<std::string> without(std::set<std::string> names, const std::set<std::string>& gone) {
  for (const std::string& g : gone) names.erase(g);
  return names;
}

// A processor made of a table: every register of every leaf reads all ones
// unless the test says otherwise, so each rule shows by what it removes.
struct FakeProcessor {
  // High enough for leaf 0xD, the source of xsaveopt, xsaves and xsavec, to be read.
  u32 max_basic = 0xD;
  // Must be at least 0x80000001 for lzcnt, sse4a and tbm to be found.
  u32 max_extended = 0x80000008;
  // Must hold twelve characters, as cpuid() copies three groups of four from it.
  std::string vendor = "AuthenticAMD";
  // All ones includes bit 27, OSXSAVE, which permits reading XCR0.
  u32 leaf1_ecx = ~u32{0};
  u32 leaf7_max_sub_leaf = 1;
  u64 xcr0 = 0xE7;  // x87, SSE, AVX, opmask, both ZMM parts
  // Lets a test prove that XCR0 was left alone.
  int xgetbv_calls = 0;

  // Static, because the source takes plain function pointers; the object itself arrives through
  // context.
  static CpuidResult cpuid(void* context, u32 leaf, u32 sub_leaf) {
    auto* p = static_cast<FakeProcessor*>(context);
    const u32 ones = ~u32{0};
    if (leaf == 0) {
      CpuidResult r{p->max_basic, 0, 0, 0};
      // The vendor string is spread over EBX, EDX and ECX in that order: "Auth", "enti", "cAMD".
      // Copying in register order would scramble it.
      std::memcpy(&r.ebx, p->vendor.data(), 4);
      std::memcpy(&r.edx, p->vendor.data() + 4, 4);
      std::memcpy(&r.ecx, p->vendor.data() + 8, 4);
      return r;
    }
    // Has to come before the range check below, which would answer this leaf with all ones and so
    // report a huge highest leaf.
    if (leaf == 0x80000000) return {p->max_extended, 0, 0, 0};
    if (leaf >= 0x80000000) {
      // Beyond the highest extended leaf a processor repeats another leaf;
      // all ones shows any bit read from there.
      return {ones, ones, ones, ones};
    }
    if (leaf == 1) return {ones, ones, p->leaf1_ecx, ones};
    // EAX of sub-leaf 0 tells the highest sub-leaf of leaf 7, which the avx512bf16 case lowers to
    // 0.
    if (leaf == 7 && sub_leaf == 0) return {p->leaf7_max_sub_leaf, ones, ones, ones};
    (void)sub_leaf;
    // Leaves and sub-leaves past the reported limits land here too and read as all ones, so a
    // detector that ignored a limit would report features the test expects to be absent.
    return {ones, ones, ones, ones};
  }
  static u64 xgetbv(void* context, u32) {
    auto* p = static_cast<FakeProcessor*>(context);
    ++p->xgetbv_calls;
    return p->xcr0;
  }
  u64 detect() {
    // The source keeps a pointer to this object, so it is used only within this call.
    CpuidSource source{&cpuid, &xgetbv, this};
    return nusk::arch::x86::detect_features_with(source);
  }
};

// Reads the first line that starts with "flags", which describes one processor, and splits what
// follows the colon into words. If the file can't be opened the result is empty, and the caller
// skips its test.
std::set<std::string> flags_of_proc_cpuinfo() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  std::set<std::string> flags;
  while (std::getline(in, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string w; words >> w;) flags.insert(w);
    break;
  }
  return flags;
}

}  // namespace

TEST(CpuFeatures, TheListHasFortyNineNamesInTableOrder) {
  // The position in this table is the feature's bit number, so moving an entry asserts a different
  // bit layout.
  const char* expected[] = {
      "aes",          "pclmulqdq",    "rdrand",     "rdseed",      "tsc",         "mmx",
      "sse",          "sse2",         "sse3",       "ssse3",       "sse4.1",      "sse4.2",
      "sse4a",        "sha",          "avx",        "avx2",        "avx512f",     "avx512cd",
      "avx512er",     "avx512pf",     "avx512bw",   "avx512dq",    "avx512vl",    "avx512ifma",
      "avx512vbmi",   "avx512vpopcntdq", "avx512vbmi2", "avx512gfni", "avx512vaes", "avx512vpclmulqdq",
      "avx512vnni",   "avx512bitalg", "avx512bf16", "avx512vp2intersect", "f16c",  "fma",
      "bmi1",         "bmi2",         "lzcnt",      "tbm",         "popcnt",      "fxsr",
      "xsave",        "xsaveopt",     "xsaves",     "xsavec",      "cmpxchg16b",  "adx",
      "rtm"};
  std::vector<std::string> listed;
  for (Feature f : nusk::arch::x86::features()) {
    listed.push_back(name_of(f));
    // Name and feature must convert back into each other, which also rules out two features
    // sharing a name.
    EXPECT_EQ(nusk::arch::x86::from_name(nusk::arch::x86::to_str(f)), f);
  }
  // An assertion rather than an expectation, because the loop below indexes 49 entries.
  ASSERT_EQ(listed.size(), 49u);
  EXPECT_EQ(FEATURE_COUNT, 49u);
  for (size_t i = 0; i < 49; ++i) EXPECT_EQ(listed[i], expected[i]) << "bit " << i;
  // Feature::End doubles as the answer for an unknown name.
  EXPECT_EQ(nusk::arch::x86::from_name("avx3"), Feature::End);
}

TEST(CpuFeatures, TheEndMarkerHasNoName) {
  nusk::panic::Hook previous = nusk::panic::take_hook();
  // The panic is expected, so a silent hook keeps its message out of the test output.
  nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {});
  auto r = nusk::panic::catch_unwind([] { return nusk::arch::x86::to_str(Feature::End); });
  // Restored before the first assertion: a failing ASSERT leaves the function at once and would
  // otherwise keep the silent hook for later tests.
  nusk::panic::set_hook(std::move(previous));
  ASSERT_TRUE(r.is_err());
  pilv::AnyBox payload = std::move(r).unwrap_err();
  EXPECT_EQ(nusk::panic::payload_as_str(payload.as_ref()), vesh::Some(vesh::str("internal error: entered unreachable code")));
}

TEST(CpuFeatures, DetectionRulesWithAFakeProcessor) {
  // Features whose bits come from leaf 7. The AVX-512 ones are removed separately, through
  // avx512_names().
  const std::set<std::string> needs_leaf7 = {"rdseed", "sha", "bmi1", "bmi2", "adx", "rtm", "avx2"};
  // Features that count only when the system saves AVX state, the XSAVE family among them.
  const std::set<std::string> avx_state = {"avx", "avx2", "fma", "xsave", "xsaveopt", "xsaves", "xsavec"};
  // Each setup changes one thing in a processor that has everything, and expected is the full list
  // minus what that change must remove. For XCR0, 0x03 keeps bits 0 and 1 (x87 and SSE), and 0x07
  // adds bit 2 (AVX). 0x67 is 0110 0111: bits 5 and 6 are there but bit 7 is not, so the AVX-512
  // state is incomplete and all those features go.
  struct Case {
    const char* what;
    void (*setup)(FakeProcessor&);
    std::set<std::string> expected;
  } cases[] = {
      {"an AMD processor with every bit and all state saved", [](FakeProcessor&) {}, all_names()},
      {"Hygon counts as AMD", [](FakeProcessor& p) { p.vendor = "HygonGenuine"; }, all_names()},
      {"Intel: no sse4a or tbm whatever the bits say", [](FakeProcessor& p) { p.vendor = "GenuineIntel"; },
       without(all_names(), {"sse4a", "tbm"})},
      {"no basic leaves at all", [](FakeProcessor& p) { p.max_basic = 0; }, {}},
      {"highest basic leaf 6: nothing from leaf 7 or 0xD", [](FakeProcessor& p) { p.max_basic = 6; },
       without(without(without(all_names(), needs_leaf7), avx512_names()), {"xsaveopt", "xsaves", "xsavec"})},
      {"highest basic leaf 7: nothing from 0xD", [](FakeProcessor& p) { p.max_basic = 7; },
       without(all_names(), {"xsaveopt", "xsaves", "xsavec"})},
      {"the system saves SSE but not AVX state", [](FakeProcessor& p) { p.xcr0 = 0x03; },
       without(without(all_names(), avx_state), avx512_names())},
      {"the system saves AVX but not AVX-512 state", [](FakeProcessor& p) { p.xcr0 = 0x07; },
       without(all_names(), avx512_names())},
      {"one ZMM part missing", [](FakeProcessor& p) { p.xcr0 = 0x67; }, without(all_names(), avx512_names())},
      {"OSXSAVE clear: XCR0 is not read",
       [](FakeProcessor& p) { p.leaf1_ecx &= ~(u32{1} << 27); },
       without(without(all_names(), avx_state), avx512_names())},
      {"no sub-leaf 1 of leaf 7: no avx512bf16", [](FakeProcessor& p) { p.leaf7_max_sub_leaf = 0; },
       without(all_names(), {"avx512bf16"})},
      {"no leaf 0x80000001: no lzcnt, sse4a, tbm", [](FakeProcessor& p) { p.max_extended = 0x80000000; },
       without(all_names(), {"lzcnt", "sse4a", "tbm"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new processor for each case, so that changes and the call count don't carry over.
    FakeProcessor p;
    c.setup(p);
    EXPECT_EQ(names_in(p.detect()), c.expected);
    // XGETBV raises an invalid-opcode fault when OSXSAVE is clear, so the right answer alone isn't
    // enough: the call must not happen.
    if (((p.leaf1_ecx >> 27) & 1) == 0) {
      EXPECT_EQ(p.xgetbv_calls, 0);
    }
  }
}

TEST(CpuFeatures, CacheDetectsOnceAndKeepsTheSetInTwoWords) {
  // A cache of its own, because the process-wide one may have been filled already.
  nusk::arch::x86::Cache cache;
  int fills = 0;
  // Bits 63, 15 and 0. The top bit is the interesting one: the checks at the end expect it as bit
  // 0 of the second word.
  const u64 set = (u64{1} << 63) | (u64{1} << 15) | 1;
  // The callback returns nothing; it has to store the set in the same cache that test() is
  // reading.
  auto fill = [&] {
    ++fills;
    cache.initialize(set);
  };
  // A word of 0 means not filled yet, which is why a filled word carries INITIALIZED even if no
  // feature is set in it.
  EXPECT_EQ(cache.word(0), 0u);
  EXPECT_EQ(cache.word(1), 0u);
  EXPECT_TRUE(cache.test(15, fill));
  // Bit 16 is absent from a cache that is already filled. That must read as false without a second
  // detection, which the count of fills confirms.
  EXPECT_FALSE(cache.test(16, fill));
  EXPECT_TRUE(cache.test(0, fill));
  EXPECT_TRUE(cache.test(63, fill));
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(cache.word(0), set | nusk::arch::x86::Cache::INITIALIZED);
  EXPECT_EQ(cache.word(1), 1 | nusk::arch::x86::Cache::INITIALIZED);
}

// Every feature that the compiler's own query also names must agree with it.
TEST(CpuFeatures, ThisMachineAgreesWithTheCompilersQuery) {
  // Fills the data that __builtin_cpu_supports reads.
  __builtin_cpu_init();
  // The builtin accepts only a string literal, so each query is written out here instead of being
  // made in the loop. Some spellings differ: pclmulqdq is asked for as "pclmul" and bmi1 as "bmi".
  struct Pair {
    const char* ours;
    bool compiler;
  } pairs[] = {
      {"aes", bool(__builtin_cpu_supports("aes"))},
      {"pclmulqdq", bool(__builtin_cpu_supports("pclmul"))},
      {"mmx", bool(__builtin_cpu_supports("mmx"))},
      {"sse", bool(__builtin_cpu_supports("sse"))},
      {"sse2", bool(__builtin_cpu_supports("sse2"))},
      {"sse3", bool(__builtin_cpu_supports("sse3"))},
      {"ssse3", bool(__builtin_cpu_supports("ssse3"))},
      {"sse4.1", bool(__builtin_cpu_supports("sse4.1"))},
      {"sse4.2", bool(__builtin_cpu_supports("sse4.2"))},
      {"sse4a", bool(__builtin_cpu_supports("sse4a"))},
      {"avx", bool(__builtin_cpu_supports("avx"))},
      {"avx2", bool(__builtin_cpu_supports("avx2"))},
      {"fma", bool(__builtin_cpu_supports("fma"))},
      {"bmi1", bool(__builtin_cpu_supports("bmi"))},
      {"bmi2", bool(__builtin_cpu_supports("bmi2"))},
      {"popcnt", bool(__builtin_cpu_supports("popcnt"))},
      {"avx512f", bool(__builtin_cpu_supports("avx512f"))},
      {"avx512cd", bool(__builtin_cpu_supports("avx512cd"))},
      {"avx512er", bool(__builtin_cpu_supports("avx512er"))},
      {"avx512pf", bool(__builtin_cpu_supports("avx512pf"))},
      {"avx512bw", bool(__builtin_cpu_supports("avx512bw"))},
      {"avx512dq", bool(__builtin_cpu_supports("avx512dq"))},
      {"avx512vl", bool(__builtin_cpu_supports("avx512vl"))},
      {"avx512ifma", bool(__builtin_cpu_supports("avx512ifma"))},
      {"avx512vbmi", bool(__builtin_cpu_supports("avx512vbmi"))},
      {"avx512vpopcntdq", bool(__builtin_cpu_supports("avx512vpopcntdq"))},
      {"avx512vbmi2", bool(__builtin_cpu_supports("avx512vbmi2"))},
      {"avx512vnni", bool(__builtin_cpu_supports("avx512vnni"))},
      {"avx512bitalg", bool(__builtin_cpu_supports("avx512bitalg"))},
      {"avx512bf16", bool(__builtin_cpu_supports("avx512bf16"))},
      {"avx512vp2intersect", bool(__builtin_cpu_supports("avx512vp2intersect"))},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.ours);
    // The name is known only at run time here, so the lookup by name is tested along with the
    // detection.
    EXPECT_EQ(nusk::arch::is_x86_feature_detected(vesh::str(p.ours)), p.compiler);
  }
}

// The kernel's flags name most features too; the kernel lists a flag only
// for state it saves (so "avx" and "avx512f" follow XCR0), but lists GFNI,
// VAES, VPCLMULQDQ and the XSAVE forms by the processor's bits alone, which
// these features count only with AVX-512 or AVX state.
TEST(CpuFeatures, ThisMachineAgreesWithTheKernelsFlags) {
  std::set<std::string> flags = flags_of_proc_cpuinfo();
  // Without flags each expectation below would be false, and the features present would be
  // reported as failures.
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo";
  // Several kernel names differ from ours: sse3 is "pni", lzcnt is "abm" and cmpxchg16b is "cx16".
  struct Pair {
    const char* ours;
    const char* kernel;
    const char* only_with;  // a kernel flag that must also be there, or null
  } pairs[] = {
      {"aes", "aes", nullptr},
      {"pclmulqdq", "pclmulqdq", nullptr},
      {"rdrand", "rdrand", nullptr},
      {"rdseed", "rdseed", nullptr},
      {"tsc", "tsc", nullptr},
      {"mmx", "mmx", nullptr},
      {"sse", "sse", nullptr},
      {"sse2", "sse2", nullptr},
      {"sse3", "pni", nullptr},
      {"ssse3", "ssse3", nullptr},
      {"sse4.1", "sse4_1", nullptr},
      {"sse4.2", "sse4_2", nullptr},
      {"sse4a", "sse4a", nullptr},
      {"sha", "sha_ni", nullptr},
      {"avx", "avx", nullptr},
      {"avx2", "avx2", nullptr},
      {"avx512f", "avx512f", nullptr},
      {"avx512cd", "avx512cd", nullptr},
      {"avx512er", "avx512er", nullptr},
      {"avx512pf", "avx512pf", nullptr},
      {"avx512bw", "avx512bw", nullptr},
      {"avx512dq", "avx512dq", nullptr},
      {"avx512vl", "avx512vl", nullptr},
      {"avx512ifma", "avx512ifma", nullptr},
      {"avx512vbmi", "avx512vbmi", nullptr},
      {"avx512vpopcntdq", "avx512_vpopcntdq", nullptr},
      {"avx512vbmi2", "avx512_vbmi2", nullptr},
      {"avx512gfni", "gfni", "avx512f"},
      {"avx512vaes", "vaes", "avx512f"},
      {"avx512vpclmulqdq", "vpclmulqdq", "avx512f"},
      {"avx512vnni", "avx512_vnni", nullptr},
      {"avx512bitalg", "avx512_bitalg", nullptr},
      {"avx512bf16", "avx512_bf16", nullptr},
      {"avx512vp2intersect", "avx512_vp2intersect", nullptr},
      {"f16c", "f16c", nullptr},
      {"fma", "fma", nullptr},
      {"bmi1", "bmi1", nullptr},
      {"bmi2", "bmi2", nullptr},
      {"lzcnt", "abm", nullptr},
      {"tbm", "tbm", nullptr},
      {"popcnt", "popcnt", nullptr},
      {"fxsr", "fxsr", nullptr},
      {"xsave", "xsave", "avx"},
      {"xsaveopt", "xsaveopt", "avx"},
      {"xsaves", "xsaves", "avx"},
      {"xsavec", "xsavec", "avx"},
      {"cmpxchg16b", "cx16", nullptr},
      {"adx", "adx", nullptr},
      {"rtm", "rtm", nullptr},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.ours);
    // On a processor with gfni but no avx512f the kernel lists "gfni", yet avx512gfni is expected
    // to be absent, because its only_with flag is missing.
    bool expected = flags.count(p.kernel) != 0 && (p.only_with == nullptr || flags.count(p.only_with) != 0);
    EXPECT_EQ(nusk::arch::is_x86_feature_detected(vesh::str(p.ours)), expected);
  }
}

TEST(CpuFeatures, EverySpellingOfTheQueryGivesTheSameAnswer) {
  // The query by enum value is the reference for the spellings below: literal, vesh::str, owned
  // string, character pointer and the separate has_avx2().
  bool avx2 = nusk::arch::x86::test(Feature::Avx2);
  EXPECT_EQ(nusk::arch::is_x86_feature_detected("avx2"), avx2);
  EXPECT_EQ(nusk::arch::is_x86_feature_detected(vesh::str("avx2")), avx2);
  EXPECT_EQ(nusk::arch::is_x86_feature_detected(pilv::String("avx2")), avx2);
  const char* name = "avx2";
  EXPECT_EQ(nusk::arch::is_x86_feature_detected(name), avx2);
  EXPECT_EQ(vesh::arch::has_avx2(), avx2);
  // SSE2 is part of every x86-64 processor.
  EXPECT_TRUE(nusk::arch::is_x86_feature_detected("sse2"));
  // Unknown names known only at run time read as absent.
  EXPECT_FALSE(nusk::arch::is_x86_feature_detected(vesh::str("avx3")));
  // An empty name and the end marker both answer false rather than panicking, unlike to_str, which
  // panics on the marker.
  EXPECT_FALSE(nusk::arch::is_x86_feature_detected(vesh::str("")));
  EXPECT_FALSE(nusk::arch::x86::test(Feature::End));
  // The process cache agrees with a fresh detection and is filled now.
  EXPECT_EQ(nusk::arch::x86::CACHE.word(0), nusk::arch::x86::detect_features() | nusk::arch::x86::Cache::INITIALIZED);
}
