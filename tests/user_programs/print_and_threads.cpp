// Printing, locks around Strings, threads and their panics, once-cells and
// thread-locals, under the start-up frame.
#include "nusk/prelude.hpp"

using namespace nusk::literals;

namespace {

struct Config {
  nusk::String name;
  nusk::usize workers;
};

// constinit rules out dynamic initialization of the object itself; the closure supplies the Config
// later, on use.
constinit nusk::lazy::SyncLazy<Config> CONFIG([] { return Config{nusk::String("pool"), 3}; });
constinit nusk::lazy::SyncOnceCell<nusk::String> GREETING;
VORN_THREAD_LOCAL(nusk::Vec<int>, SEEN, nusk::Vec<int>());

}  // namespace

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, [] {
    nusk::sync::Mutex<nusk::String> log;
    nusk::sync::RwLock<nusk::Vec<nusk::u64>> table(nusk::Vec<nusk::u64>{1, 2});
    nusk::sync::Condvar ready;
    // The count must equal the number of threads spawned below, which is why both use
    // CONFIG->workers. With fewer threads, those waiting would never be released.
    nusk::sync::Barrier barrier(CONFIG->workers);
    nusk::Vec<nusk::thread::JoinHandle<nusk::u64>> handles;
    for (nusk::u64 i = 0; i < CONFIG->workers; ++i) {
      // The shared objects are captured by reference, which holds because main joins these threads
      // before the locals go away. i is copied, as the loop goes on changing it.
      handles.push(nusk::thread::spawn([&log, &table, &ready, &barrier, i] {
        SEEN.with([i](nusk::Vec<int>& seen) { seen.push(static_cast<int>(i)); });
        (void)barrier.wait();
        log.lock().unwrap()->push_str("from a thread; ");
        ready.notify_one();
        // The table keeps its two elements until the threads are joined, so they return 2, 3 and
        // 4, and total becomes 9.
        return table.read().unwrap()->len() + i;
      }));
    }
    nusk::u64 total = 0;
    for (auto& handle : handles) total += std::move(handle).join().unwrap();
    {
      // The block ends the guard's life, so the log is unlocked before main locks it again for
      // printing.
      auto guard = log.lock().unwrap();
      // The joined threads have already written to the log, so the predicate is false on entry and
      // no further notification is needed.
      guard = ready.wait_while(std::move(guard), [](nusk::String& s) { return s.is_empty(); }).unwrap();
      guard->push_str("from main");
    }
    table.write().unwrap()->push(total);

    auto named = nusk::thread::Builder().name(nusk::String("panicker")).spawn([] {
      nusk::panicking::panic("job {} failed"_f, 7);
    });
    // The thread's panic arrives here as an error value, so main carries on and prints is_err().
    nusk::Result<void, nusk::AnyBox> joined = std::move(named).unwrap().join();
    auto caught = nusk::panic::catch_unwind([] { return nusk::Vec<int>{1}[0]; });

    const nusk::String& greeting = GREETING.get_or_init([] { return nusk::String("hello"); });
    nusk::println("[{:>20}] {:?} {:<8}| {} {}"_f, *log.lock().unwrap(), nusk::i64(-42), 3.5 > 1, greeting,
                  CONFIG->name);
    nusk::eprintln("{} {:?} {}"_f, joined.is_err(), *table.read().unwrap(), caught.is_ok());
    nusk::time::Instant start = nusk::time::Instant::now();
    nusk::thread::sleep(nusk::time::Duration::from_millis(1));
    return start.elapsed() > nusk::time::Duration::ZERO ? 0 : 1;
  });
}
