// Resolving addresses of the running process: the loaded objects, the
// mapping cache, and frames of a live stack.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "nusk/backtrace_vn/backtrace.hpp"
#include "nusk/backtrace_vn/symbolize.hpp"
#include "nusk/sys_common/backtrace/printer.hpp"
#include "nusk/sys_common/util.hpp"
#include "render.hpp"

namespace {

using namespace vesh::literals;

// The names of the symbols at `address`, joined by "|".
std::string names_at(void* address) {
  std::string out;
  auto guard = nusk::sys_common::backtrace::lock();
  // A function's own address is no return address: one past it is looked
  // up at the function's first byte.
  nusk::backtrace_vn::resolve_unsynchronized(static_cast<char*>(address) + 1,
                                             [&](const nusk::backtrace_vn::symbolize::Symbol& s) {
                                               auto name = s.name();
                                               out += (name.is_some() ? test_support::render("{:#}"_f, *name) : "?");
                                               out += "|";
                                             });
  return out;
}

[[gnu::noinline]] int local_function(int x) { return x * 3 + 1; }

TEST(Resolve, ObjectsBeyondTheCacheAreMappedAgain) {
  // Functions of more objects than the cache holds, then the first again.
  std::vector<void*> functions = {
      reinterpret_cast<void*>(&local_function),
      reinterpret_cast<void*>(&nusk::sys_common::util::dumb_print),
      reinterpret_cast<void*>(&::getpid),
      reinterpret_cast<void*>(&std::terminate),
      dlsym(RTLD_DEFAULT, "zlibVersion"),
      dlsym(RTLD_DEFAULT, "cos"),
  };
  std::vector<std::string> first;
  for (void* f : functions) {
    ASSERT_NE(f, nullptr);
    first.push_back(names_at(f));
    EXPECT_FALSE(first.back().empty()) << "no symbol at " << f;
  }
  EXPECT_NE(first[0].find("local_function"), std::string::npos) << first[0];
  EXPECT_NE(first[1].find("dumb_print"), std::string::npos) << first[1];
  EXPECT_NE(first[4].find("zlibVersion"), std::string::npos) << first[4];
  for (std::size_t i = 0; i < functions.size(); ++i) EXPECT_EQ(names_at(functions[i]), first[i]);
}

[[gnu::noinline]] std::string walk_here() {
  std::string out;
  auto guard = nusk::sys_common::backtrace::lock();
  int frames = 0;
  nusk::backtrace_vn::trace_unsynchronized([&](const nusk::backtrace_vn::Frame& frame) {
    nusk::backtrace_vn::resolve_frame_unsynchronized(frame, [&](const nusk::backtrace_vn::symbolize::Symbol& s) {
      auto name = s.name();
      if (name.is_some()) out += test_support::render("{:#}"_f, *name) + "\n";
    });
    return ++frames < 4;
  });
  return out;
}

TEST(Resolve, WalkedFramesNameTheirFunctions) {
  const std::string names = walk_here();
  EXPECT_NE(names.find("walk_here"), std::string::npos) << names;
  EXPECT_NE(names.find("WalkedFramesNameTheirFunctions"), std::string::npos) << names;
  // A detached copy keeps the addresses of the live frame.
  auto guard = nusk::sys_common::backtrace::lock();
  nusk::backtrace_vn::trace_unsynchronized([&](const nusk::backtrace_vn::Frame& frame) {
    const nusk::backtrace_vn::Frame copy = frame.clone();
    EXPECT_EQ(copy.ip(), frame.ip());
    EXPECT_EQ(copy.symbol_address(), frame.symbol_address());
    EXPECT_EQ(test_support::render("{:?}"_f, copy).rfind("Frame { ip: 0x", 0), 0u);
    return false;
  });
}

}  // namespace
