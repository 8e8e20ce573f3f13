// Printing and copying against the C and C++ peers.
//
// println_{file,null}: 10^6 lines of an integer and a short text through
// the line-buffered standard output, beside printf on a stdout line-buffered
// the same way (setvbuf _IOLBF, 1024 bytes), fmt::print and std::cout with
// '\n' (both go through that same stdout). Every line is one write(2) for
// all of them, so the case measures what each adds around the system call.
// buffered_{file,null}: the same lines through a BufWriter over a locked
// standard output, beside fprintf on a fully buffered FILE (8192 bytes).
// copy_256MiB: io::copy of a 256 MiB file into another, beside a read/write
// loop with the same 8192-byte buffer.
//
// Descriptor 1 is pointed at the target for the duration of each run and
// restored before the benchmark library reports; opening (and truncating)
// the target is left out of the time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "nusk/io/buf_writer.hpp"
#include "nusk/io/copy.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/stdio.hpp"
#include "nusk/io/write.hpp"
#include "vesh/fmt/num.hpp"

using namespace vesh::literals;

namespace {

constexpr int LINES = 1000000;
constexpr const char* TEXT = "hello";
const std::string FILE_TARGET = "/tmp/bench_io_lines." + std::to_string(getpid());
const std::string COPY_SOURCE = "/tmp/bench_io_copy_src." + std::to_string(getpid());
const std::string COPY_DEST = "/tmp/bench_io_copy_dst." + std::to_string(getpid());
constexpr size_t COPY_SIZE = size_t{256} << 20;
constexpr size_t COPY_BUF = 8192;

// Points descriptor 1 at `path` until destroyed.
class Redirect {
 public:
  explicit Redirect(const std::string& path) : saved_(dup(1)) {
    std::fflush(stdout);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    close(fd);
  }
  ~Redirect() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

template <class Body>
void register_lines(const std::string& name, Body body) {
  for (const auto& [target, path] : {std::pair<std::string, std::string>{"file", FILE_TARGET}, {"null", "/dev/null"}}) {
    std::string at = path;
    const std::string full = name.substr(0, name.find('/')) + "_" + target + name.substr(name.find('/'));
    benchmark::RegisterBenchmark(full.c_str(), [at, body](benchmark::State& state) {
      for (auto _ : state) {
        // Truncating what the last run wrote is not part of the case.
        state.PauseTiming();
        auto r = std::make_unique<Redirect>(at);
        state.ResumeTiming();
        body();
        state.PauseTiming();
        r.reset();
        state.ResumeTiming();
      }
      state.SetItemsProcessed(state.iterations() * LINES);
    })->Unit(benchmark::kMillisecond);
  }
}

struct FdReader : nusk::io::Read<FdReader> {
  int fd;
  nusk::io::Result<vesh::usize> read(vesh::Slice<vesh::u8> buf) {
    ssize_t n = ::read(fd, buf.as_ptr(), buf.len());
    if (n < 0) return vesh::Err(nusk::io::Error::last_os_error());
    return vesh::Ok(static_cast<vesh::usize>(n));
  }
  nusk::io::Initializer initializer() const { return nusk::io::Initializer::nop(); }
};

struct FdWriter : nusk::io::Write<FdWriter> {
  int fd;
  nusk::io::Result<vesh::usize> write(vesh::Slice<const vesh::u8> buf) {
    ssize_t n = ::write(fd, buf.as_ptr(), buf.len());
    if (n < 0) return vesh::Err(nusk::io::Error::last_os_error());
    return vesh::Ok(static_cast<vesh::usize>(n));
  }
  nusk::io::Result<void> flush() { return vesh::Ok(); }
};

void make_copy_source() {
  int fd = open(COPY_SOURCE.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string block(1 << 20, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
  for (size_t done = 0; done < COPY_SIZE; done += block.size())
    if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
  close(fd);
}

template <class Copy>
void register_copy(const char* contender, Copy copy) {
  benchmark::RegisterBenchmark((std::string("copy_256MiB/") + contender).c_str(), [copy](benchmark::State& state) {
    static const bool made = (make_copy_source(), true);
    (void)made;
    for (auto _ : state) {
      // Freeing the pages of the last copy is not part of the case.
      state.PauseTiming();
      unlink(COPY_DEST.c_str());
      int in = open(COPY_SOURCE.c_str(), O_RDONLY);
      int out = open(COPY_DEST.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      state.ResumeTiming();
      size_t n = copy(in, out);
      state.PauseTiming();
      close(in);
      close(out);
      state.ResumeTiming();
      if (n != COPY_SIZE) state.SkipWithError("short copy");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(COPY_SIZE));
  })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  // Before any output: the C stream is line-buffered like standard output.
  std::setvbuf(stdout, nullptr, _IOLBF, 1024);

  register_lines("println/nusk", [] {
    for (int i = 0; i < LINES; ++i) nusk::io::println("{} {}"_f, i, vesh::str(TEXT));
  });
  register_lines("println/printf", [] {
    for (int i = 0; i < LINES; ++i) std::printf("%d %s\n", i, TEXT);
  });
  register_lines("println/fmt", [] {
    for (int i = 0; i < LINES; ++i) fmt::print("{} {}\n", i, TEXT);
  });
  register_lines("println/cout", [] {
    for (int i = 0; i < LINES; ++i) std::cout << i << ' ' << TEXT << '\n';
  });

  register_lines("buffered/nusk", [] {
    auto lock = nusk::io::stdout().lock();
    nusk::io::BufWriter<nusk::io::StdoutLock&> out(lock);
    for (int i = 0; i < LINES; ++i)
      if (out.write_fmt("{} {}\n"_f, i, vesh::str(TEXT)).is_err()) std::abort();
    if (out.flush().is_err()) std::abort();
  });
  register_lines("buffered/printf", [] {
    FILE* f = fdopen(dup(1), "w");
    std::setvbuf(f, nullptr, _IOFBF, 8192);
    for (int i = 0; i < LINES; ++i) std::fprintf(f, "%d %s\n", i, TEXT);
    std::fclose(f);
  });

  register_copy("nusk", [](int in, int out) -> size_t {
    FdReader r;
    r.fd = in;
    FdWriter w;
    w.fd = out;
    return static_cast<size_t>(nusk::io::copy(r, w).unwrap());
  });
  register_copy("c_loop", [](int in, int out) -> size_t {
    char buf[COPY_BUF];
    size_t total = 0;
    for (;;) {
      ssize_t n = read(in, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t done = 0; done < n;) {
        ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
        if (w <= 0) std::abort();
        done += w;
      }
      total += static_cast<size_t>(n);
    }
    return total;
  });

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  unlink(FILE_TARGET.c_str());
  unlink(COPY_SOURCE.c_str());
  unlink(COPY_DEST.c_str());
  return 0;
}
