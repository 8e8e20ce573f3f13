// Printing, a lock around a String, and threads, under the start-up frame.
#include "nusk/io/stdio.hpp"
#include "nusk/rt/main.hpp"
#include "nusk/sync/mutex.hpp"
#include "nusk/thread.hpp"
#include "pilv/string.hpp"
#include "vesh/fmt/num.hpp"

using namespace vesh::literals;

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, [] {
    nusk::sync::Mutex<pilv::String> log;
    auto worker = nusk::thread::spawn([&log] { log.lock().unwrap()->push_str("from a thread; "); });
    (void)std::move(worker).join();
    log.lock().unwrap()->push_str("from main");
    nusk::io::println("[{:>20}] {:?} {:<8}|"_f, *log.lock().unwrap(), vesh::i64(-42), 3.5 > 1);
    return 0;
  });
}
