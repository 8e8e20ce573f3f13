// Process-wide once-cells and lazies read while the process ends: from the
// destructor of another static, from an exit handler and from a thread that
// is still running, all after the statics' own destructors would have run.
// Each reader writes what it found to descriptor 2; a destroyed value reads
// as "destroyed" (and, in a sanitizer build, as a use of freed memory).
//
// Usage: statics (no arguments).
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "nusk/lazy/sync_lazy.hpp"
#include "nusk/lazy/sync_once_cell.hpp"

namespace {

void say(const std::string& text) { (void)!write(2, text.data(), text.size()); }

// Long enough to live on the heap.
const char TEXT[] = "a value that outlives main and every exit step";

struct Canary {
  std::string text;
  bool alive = true;
  ~Canary() { alive = false; }
  std::string read() const { return alive ? text : std::string("destroyed"); }
};

// An initialiser that notices its own destruction: a static lazy first
// used after main must still have it.
struct MakeCanary {
  bool alive = true;
  constexpr ~MakeCanary() { alive = false; }
  Canary operator()() const { return Canary{alive ? TEXT : "initialiser destroyed"}; }
};

std::atomic<bool> exiting{false};
std::atomic<bool> thread_done{false};

// Read last of all: declared (and so registered) before the statics below.
struct ReadsInItsDestructor {
  ~ReadsInItsDestructor();
} reader;

// Registered before the statics' destructors would be, so it runs after
// them: it lets the thread read, waits for it and reads itself.
const bool handler_registered = [] {
  std::atexit([] {
    exiting = true;
    for (int i = 0; i < 2000 && !thread_done; ++i) usleep(1000);
    say("thread done: " + std::string(thread_done ? "yes" : "no") + "\n");
  });
  return true;
}();

constinit nusk::lazy::SyncLazy<Canary> LAZY([] { return Canary{TEXT}; });
constinit nusk::lazy::SyncOnceCell<Canary> CELL;
// Never used before the process ends.
constinit nusk::lazy::SyncLazy<Canary, MakeCanary> FIRST_USED_LATE{MakeCanary{}};

ReadsInItsDestructor::~ReadsInItsDestructor() {
  say("destructor: " + LAZY->read() + "\n");
  say("destructor: " + CELL.get()->read() + "\n");
  say("destructor: " + FIRST_USED_LATE->read() + "\n");
}

}  // namespace

int main() {
  say("main: " + LAZY->read() + "\n");
  (void)CELL.get_or_init([] { return Canary{TEXT}; });
  std::thread([] {
    while (!exiting) usleep(1000);
    say("thread: " + LAZY->read() + "\n");
    say("thread: " + CELL.get()->read() + "\n");
    thread_done = true;
  }).detach();
  return handler_registered ? 0 : 1;
}
