// A pool of worker threads that take jobs from a shared queue, one of which
// panics:
//
//   $ worker_pool
//   thread 'worker 2' panicked at 'job 0 has no Collatz sequence', ...   (standard error)
//   job 27: 111 steps
//   job 0: panicked: job 0 has no Collatz sequence
//   ...
//
// The queue is a Vec under a Mutex with a Condvar that wakes a waiting
// worker for each new job and all of them when the queue closes. Each job
// runs under catch_unwind, so a panicking job costs its result, not its
// worker: the panic is reported on standard error as it happens, its
// payload comes back as the job's outcome, and the worker takes the next
// job.

#include "nusk/prelude.hpp"

using namespace nusk::literals;

namespace {

constexpr nusk::usize WORKERS = 4;

// The steps from `n` to 1 of the Collatz sequence; 0 has none.
nusk::u64 collatz_steps(nusk::u64 n) {
  if (n == 0) nusk::panicking::panic("job {} has no Collatz sequence"_f, n);
  nusk::u64 steps = 0;
  for (; n != 1; ++steps) n = n % 2 == 0 ? n / 2 : 3 * n + 1;
  return steps;
}

struct Queue {
  nusk::Vec<nusk::u64> jobs;
  nusk::usize next = 0;
  bool closed = false;
};

struct Outcome {
  nusk::u64 job;
  nusk::Result<nusk::u64, nusk::String> steps;  // the panic's message when it panicked
};

struct Pool {
  nusk::sync::Mutex<Queue> queue{Queue{}};
  nusk::sync::Condvar ready;
  nusk::sync::Mutex<nusk::Vec<Outcome>> outcomes{nusk::Vec<Outcome>()};

  void submit(nusk::u64 job) {
    queue.lock().unwrap()->jobs.push(job);
    ready.notify_one();
  }
  void close() {
    queue.lock().unwrap()->closed = true;
    ready.notify_all();
  }
  // The next job, or None once the queue is closed and empty.
  nusk::Option<nusk::u64> take() {
    auto guard = queue.lock().unwrap();
    guard = ready.wait_while(std::move(guard), [](Queue& q) { return q.next == q.jobs.len() && !q.closed; }).unwrap();
    if (guard->next == guard->jobs.len()) return nusk::None;
    return nusk::Some(guard->jobs[guard->next++]);
  }
  void work() {
    while (nusk::Option<nusk::u64> job = take()) {
      nusk::Result<nusk::u64, nusk::AnyBox> result = nusk::panic::catch_unwind([n = *job] { return collatz_steps(n); });
      Outcome outcome{*job, nusk::Ok(nusk::u64{0})};
      if (result.is_ok()) {
        outcome.steps = nusk::Ok(result.unwrap());
      } else {
        nusk::AnyBox payload = std::move(result).unwrap_err();
        nusk::str text = nusk::panic::payload_as_str(payload.as_ref()).unwrap_or("a payload that is not text");
        outcome.steps = nusk::Err(nusk::String(text));
      }
      outcomes.lock().unwrap()->push(std::move(outcome));
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, [] {
    auto pool = nusk::make_arc<Pool>();
    nusk::Vec<nusk::thread::JoinHandle<void>> workers;
    for (nusk::usize i = 1; i <= WORKERS; ++i) {
      auto name = nusk::format("worker {}"_f, i);
      workers.push(nusk::thread::Builder().name(std::move(name)).spawn([pool] { pool->work(); }).unwrap());
    }
    for (nusk::u64 job : {27, 97, 0, 871, 6171, 77031, 837799, 1, 9})
      pool->submit(job);
    pool->close();
    for (auto& worker : workers) std::move(worker).join().unwrap();

    nusk::Vec<Outcome> outcomes = std::move(*pool->outcomes.lock().unwrap());
    outcomes.sort_unstable_by_key([](const Outcome& o) { return o.job; });
    for (const Outcome& o : outcomes) {
      if (o.steps.is_ok())
        nusk::println("job {}: {} steps"_f, o.job, o.steps.unwrap());
      else
        nusk::println("job {}: panicked: {}"_f, o.job, o.steps.unwrap_err());
    }
  });
}
