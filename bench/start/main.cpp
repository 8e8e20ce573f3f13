// Start-up cost: a whole process whose empty body runs under
// nusk::rt::start beside one with a plain main, both linked to the library,
// each spawned with posix_spawn and waited for. The difference is what the
// start-up and shut-down frame costs.
//
// The time of an iteration is the processor time the child used, in the
// program and in the kernel for it (from wait4): loading the program and
// the library, start-up, exit. Wall-clock time would add however long the
// scheduler keeps a fresh process waiting, which on a busy machine dwarfs
// the difference measured here.
//
// Names are "<case>/<contender>"; tools/bench_ratios.py turns a run into the
// table of ratios.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

double seconds(const struct timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

void run_process(benchmark::State& state, const char* path) {
  char* argv[] = {const_cast<char*>(path), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("posix_spawn failed");
      return;
    }
    int status = 0;
    struct rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program did not exit with 0");
      return;
    }
    state.SetIterationTime(seconds(usage.ru_utime) + seconds(usage.ru_stime));
  }
}

void start_nusk(benchmark::State& state) { run_process(state, EMPTY_BODY); }
void start_plain_main(benchmark::State& state) { run_process(state, PLAIN_MAIN); }

}  // namespace

BENCHMARK(start_nusk)->Name("start/nusk")->UseManualTime();
BENCHMARK(start_plain_main)->Name("start/plain_main")->UseManualTime();

BENCHMARK_MAIN();
