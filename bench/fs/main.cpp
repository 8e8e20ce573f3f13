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
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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
  }
  ~Fixtures() {
    ::nftw(
        root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }

  std::string root, small, large, listing;
  std::vector<std::string> paths;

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

}  // namespace

BENCHMARK_MAIN();
