// Paths, whole-file reads and directory listing of the library beside the
// C++ standard library and plain C loops, on the same inputs in one run.
//
// components: every component of 10^5 realistic paths (absolute and
// relative, with "." and "..", repeated and trailing separators) given as
// text, beside std::filesystem::path made from the same text and iterated
// (it splits the text when it is made, so that is where its parse is).
// read_1KiB, read_64MiB: fs::read of a whole file beside std::ifstream into
// a std::string sized from the stream, and an open/fstat/read/close loop
// into a malloc'ed buffer of the size plus one, which reads until read
// returns 0 as fs::read does. read_dir: the type of each of 10^4 entries,
// beside std::filesystem::directory_iterator and opendir/readdir, all of
// which take the type from the listing.
//
// remove_dir_all: a tree of 10^4 empty files in 100 directories, made
// afresh before each iteration and removed while the clock runs, beside
// std::filesystem::remove_all and `rm -rf` (a whole process: fork, exec,
// wait). copy_64MiB: fs::copy of the 64 MiB file onto an existing copy,
// beside std::filesystem::copy_file (which copies inside the kernel) and a
// C loop of read and write with the same 8192-byte buffer fs::copy uses.
// create_dir_all: a chain 20 deep, removed again after each iteration
// without the clock, beside std::filesystem::create_directories. var: the
// value of a variable that ends the environment (the longest search),
// beside getenv alone and getenv with the value copied into a std::string,
// which is what an owned result costs.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "nusk/env.hpp"
#include "nusk/fs.hpp"
#include "nusk/path.hpp"

namespace {

// Made once, removed at exit.
class Fixtures {
 public:
  Fixtures() {
    char tmpl[] = "/tmp/bench_fs_XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) std::abort();
    root = tmpl;
    small = root + "/small";
    large = root + "/large";
    listing = root + "/listing";
    write_file(small, 1024);
    write_file(large, std::size_t{64} << 20);
    ::mkdir(listing.c_str(), 0700);
    for (int i = 0; i < 10000; ++i) {
      std::string name = listing + "/entry_" + std::to_string(i) + (i % 10 == 0 ? ".d" : ".txt");
      if (i % 10 == 0)
        ::mkdir(name.c_str(), 0700);
      else
        ::close(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    }
    paths = make_paths(100000);
    tree = root + "/tree";
    chain = root + "/chain";
    for (int i = 0; i < 20; ++i) chain += "/level" + std::to_string(i);
    copy_to = root + "/copy";
    // Last in the environment, so every lookup walks all of it.
    ::setenv("NUSK_BENCH_VARIABLE", "/home/bench/some/value", 1);
  }
  ~Fixtures() {
    ::nftw(
        root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }

  std::string root, small, large, listing, tree, chain, copy_to;
  std::vector<std::string> paths;

  // 100 directories of 100 empty files each under `tree`.
  void make_tree() const {
    ::mkdir(tree.c_str(), 0700);
    for (int d = 0; d < 100; ++d) {
      std::string sub = tree + "/dir" + std::to_string(d);
      ::mkdir(sub.c_str(), 0700);
      for (int f = 0; f < 100; ++f) {
        std::string file = sub + "/file" + std::to_string(f);
        ::close(::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
      }
    }
  }

 private:
  static void write_file(const std::string& p, std::size_t n) {
    std::string data(n, 'x');
    for (std::size_t i = 0; i < n; i += 61) data[i] = '\n';
    std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(n));
  }
  static std::vector<std::string> make_paths(std::size_t n) {
    const char* dirs[] = {"usr", "lib", "x86_64-linux-gnu", "home", "ada", "src", "include", "build",
                          "obj", "share", "doc", "local", "bin", "etc", "var", "log", "cache", "tests"};
    const char* files[] = {"main.cpp", "libc.so.6", "README.md", "notes.tar.gz", ".bashrc", "Makefile",
                           "path.hpp", "index.html", "data.json", "a.out"};
    std::mt19937 rng(7);
    std::vector<std::string> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      std::string p;
      switch (rng() % 4) {
        case 0:
          p = "/";
          break;
        case 1:
          p = "./";
          break;
        case 2:
          p = "../";
          break;
        default:
          break;
      }
      int depth = 2 + static_cast<int>(rng() % 6);
      for (int d = 0; d < depth; ++d) {
        p += dirs[rng() % 18];
        unsigned r = rng() % 16;
        p += r == 0 ? "//" : r == 1 ? "/./" : r == 2 ? "/../" : "/";
      }
      p += files[rng() % 10];
      if (rng() % 8 == 0) p += "/";
      out.push_back(std::move(p));
    }
    return out;
  }
};

Fixtures& fixtures() {
  static Fixtures f;
  return f;
}

void components_nusk(benchmark::State& state) {
  const auto& paths = fixtures().paths;
  for (auto _ : state) {
    std::size_t count = 0, bytes = 0;
    for (const std::string& s : paths) {
      for (nusk::path::Component c : nusk::path::Path(std::string_view(s)).components()) {
        ++count;
        bytes += c.as_os_str().len();
      }
    }
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * paths.size()));
}

void components_std(benchmark::State& state) {
  const auto& paths = fixtures().paths;
  for (auto _ : state) {
    std::size_t count = 0, bytes = 0;
    for (const std::string& s : paths) {
      std::filesystem::path p(s);
      for (const std::filesystem::path& c : p) {
        ++count;
        bytes += c.native().size();
      }
    }
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * paths.size()));
}

void read_nusk(benchmark::State& state, const std::string* path) {
  for (auto _ : state) {
    pilv::Vec<vesh::u8> data = nusk::fs::read(*path).unwrap();
    benchmark::DoNotOptimize(data.as_ptr());
  }
}

void read_ifstream(benchmark::State& state, const std::string* path) {
  for (auto _ : state) {
    std::ifstream in(*path, std::ios::binary);
    in.seekg(0, std::ios::end);
    std::string data(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    benchmark::DoNotOptimize(data.data());
  }
}

void read_c_loop(benchmark::State& state, const std::string* path) {
  for (auto _ : state) {
    int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    ::fstat(fd, &st);
    std::size_t cap = static_cast<std::size_t>(st.st_size) + 1;
    char* buf = static_cast<char*>(std::malloc(cap));
    std::size_t len = 0;
    for (;;) {
      ssize_t n = ::read(fd, buf + len, cap - len);
      if (n <= 0) break;
      len += static_cast<std::size_t>(n);
      if (len == cap) {
        cap *= 2;
        buf = static_cast<char*>(std::realloc(buf, cap));
      }
    }
    ::close(fd);
    benchmark::DoNotOptimize(buf);
    std::free(buf);
  }
}

void read_dir_nusk(benchmark::State& state) {
  const std::string& dir = fixtures().listing;
  for (auto _ : state) {
    std::size_t dirs = 0, total = 0;
    nusk::fs::ReadDir entries = nusk::fs::read_dir(dir).unwrap();
    while (auto item = entries.next()) {
      dirs += item->unwrap().file_type().unwrap().is_dir();
      ++total;
    }
    benchmark::DoNotOptimize(dirs);
    benchmark::DoNotOptimize(total);
  }
}

void read_dir_std(benchmark::State& state) {
  const std::string& dir = fixtures().listing;
  for (auto _ : state) {
    std::size_t dirs = 0, total = 0;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir)) {
      dirs += e.is_directory();
      ++total;
    }
    benchmark::DoNotOptimize(dirs);
    benchmark::DoNotOptimize(total);
  }
}

void read_dir_c(benchmark::State& state) {
  const std::string& dir = fixtures().listing;
  for (auto _ : state) {
    std::size_t dirs = 0, total = 0;
    DIR* d = ::opendir(dir.c_str());
    while (struct dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
      dirs += e->d_type == DT_DIR;
      ++total;
    }
    ::closedir(d);
    benchmark::DoNotOptimize(dirs);
    benchmark::DoNotOptimize(total);
  }
}

// Each contender removes the tree; only the removal is timed.
template <class Remove>
void remove_tree(benchmark::State& state, Remove remove) {
  const Fixtures& fx = fixtures();
  for (auto _ : state) {
    fx.make_tree();
    auto start = std::chrono::steady_clock::now();
    remove(fx.tree);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (::access(fx.tree.c_str(), F_OK) == 0) state.SkipWithError("the tree is still there");
  }
}

void remove_dir_all_nusk(benchmark::State& state) {
  remove_tree(state, [](const std::string& t) { nusk::fs::remove_dir_all(t).unwrap(); });
}
void remove_dir_all_std(benchmark::State& state) {
  remove_tree(state, [](const std::string& t) { std::filesystem::remove_all(t); });
}
void remove_dir_all_rm(benchmark::State& state) {
  remove_tree(state, [](const std::string& t) {
    const char* argv[] = {"rm", "-rf", t.c_str(), nullptr};
    pid_t pid;
    if (::posix_spawnp(&pid, "rm", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) std::abort();
    int status;
    ::waitpid(pid, &status, 0);
  });
}

void copy_nusk(benchmark::State& state) {
  const Fixtures& fx = fixtures();
  for (auto _ : state) benchmark::DoNotOptimize(nusk::fs::copy(fx.large, fx.copy_to).unwrap());
}
void copy_std(benchmark::State& state) {
  const Fixtures& fx = fixtures();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        std::filesystem::copy_file(fx.large, fx.copy_to, std::filesystem::copy_options::overwrite_existing));
}
void copy_c_loop(benchmark::State& state) {
  const Fixtures& fx = fixtures();
  for (auto _ : state) {
    int in = ::open(fx.large.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    ::fstat(in, &st);
    int out = ::open(fx.copy_to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode);
    ::fchmod(out, st.st_mode);
    char buf[8192];
    std::size_t total = 0;
    for (;;) {
      ssize_t n = ::read(in, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t done = 0; done < n;) {
        ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
        if (w <= 0) std::abort();
        done += w;
      }
      total += static_cast<std::size_t>(n);
    }
    ::close(out);
    ::close(in);
    benchmark::DoNotOptimize(total);
  }
}

// Each contender makes the chain; it is removed again off the clock.
template <class Create>
void create_chain(benchmark::State& state, Create create) {
  const Fixtures& fx = fixtures();
  std::string top = fx.root + "/chain";
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    create(fx.chain);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    std::filesystem::remove_all(top);
  }
}
void create_dir_all_nusk(benchmark::State& state) {
  create_chain(state, [](const std::string& c) { nusk::fs::create_dir_all(c).unwrap(); });
}
void create_dir_all_std(benchmark::State& state) {
  create_chain(state, [](const std::string& c) { std::filesystem::create_directories(c); });
}

void var_nusk(benchmark::State& state) {
  fixtures();
  for (auto _ : state) {
    pilv::String v = nusk::env::var("NUSK_BENCH_VARIABLE").unwrap();
    benchmark::DoNotOptimize(v.as_str().data());
  }
}
void var_getenv(benchmark::State& state) {
  fixtures();
  for (auto _ : state) benchmark::DoNotOptimize(::getenv("NUSK_BENCH_VARIABLE"));
}
void var_getenv_copy(benchmark::State& state) {
  fixtures();
  for (auto _ : state) {
    std::string v = ::getenv("NUSK_BENCH_VARIABLE");
    benchmark::DoNotOptimize(v.data());
  }
}

const std::string* small_path() { return &fixtures().small; }
const std::string* large_path() { return &fixtures().large; }

BENCHMARK(components_nusk)->Name("components/nusk");
BENCHMARK(components_std)->Name("components/std_filesystem");
BENCHMARK_CAPTURE(read_nusk, small, small_path())->Name("read_1KiB/nusk");
BENCHMARK_CAPTURE(read_ifstream, small, small_path())->Name("read_1KiB/ifstream");
BENCHMARK_CAPTURE(read_c_loop, small, small_path())->Name("read_1KiB/c_loop");
BENCHMARK_CAPTURE(read_nusk, large, large_path())->Name("read_64MiB/nusk");
BENCHMARK_CAPTURE(read_ifstream, large, large_path())->Name("read_64MiB/ifstream");
BENCHMARK_CAPTURE(read_c_loop, large, large_path())->Name("read_64MiB/c_loop");
BENCHMARK(read_dir_nusk)->Name("read_dir/nusk");
BENCHMARK(read_dir_std)->Name("read_dir/std_directory_iterator");
BENCHMARK(read_dir_c)->Name("read_dir/opendir");
BENCHMARK(remove_dir_all_nusk)->Name("remove_dir_all/nusk")->UseManualTime()->Iterations(20);
BENCHMARK(remove_dir_all_std)->Name("remove_dir_all/std_remove_all")->UseManualTime()->Iterations(20);
BENCHMARK(remove_dir_all_rm)->Name("remove_dir_all/rm_rf")->UseManualTime()->Iterations(20);
BENCHMARK(copy_nusk)->Name("copy_64MiB/nusk");
BENCHMARK(copy_std)->Name("copy_64MiB/std_copy_file");
BENCHMARK(copy_c_loop)->Name("copy_64MiB/c_loop");
BENCHMARK(create_dir_all_nusk)->Name("create_dir_all/nusk")->UseManualTime();
BENCHMARK(create_dir_all_std)->Name("create_dir_all/std_create_directories")->UseManualTime();
BENCHMARK(var_nusk)->Name("var/nusk");
BENCHMARK(var_getenv)->Name("var/getenv");
BENCHMARK(var_getenv_copy)->Name("var/getenv_string");

}  // namespace

BENCHMARK_MAIN();
