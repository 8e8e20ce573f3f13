// A tour of what the library can do, printed as readable text.
//
// Each section formats with compile-time format strings ("..."_f): a
// malformed string or an argument that cannot be formatted as its
// placeholder asks does not compile.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "nusk/backtrace.hpp"
#include "nusk/ffi/c_string.hpp"
#include "nusk/fs.hpp"
#include "nusk/io/stdio.hpp"
#include "nusk/panic.hpp"
#include "nusk/path.hpp"
#include "nusk/rt/main.hpp"
#include "nusk/sync/mutex.hpp"
#include "nusk/sync/once.hpp"
#include "nusk/thread.hpp"
#include "nusk/time/instant.hpp"
#include "pilv/sync/arc.hpp"
#include "pilv/fmt/format.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/char_/classify.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/time/duration.hpp"

using namespace vesh::literals;
using vesh::str;

namespace {

// Everything the tour shows goes through the library's own print.
template <vesh::fmt::FixedString S, class... Args>
void say(const vesh::fmt::FormatString<S>& fs, const Args&... args) {
  nusk::print(fs, args...);
}

// A user type with Display and Debug: each is a member function.
struct Point {
  int x;
  int y;

  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return vesh::fmt::write(f, "({}, {})"_f, x, y); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("Point").field("x", x).field("y", y).finish();
  }
};

struct Polygon {
  str name;
  vesh::Slice<const Point> corners;

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("Polygon").field("name", name).field("corners", corners).finish();
  }
};

void formatting() {
  say("== Formatting\n"_f);
  say("integers:   {} {} {} {}\n"_f, 42, -128, vesh::u64{18446744073709551615u}, vesh::i128{-1} << 100);
  say("radixes:    {:#x} {:#X} {:#o} {:#b}\n"_f, 255, 255, 8, 5);
  say("exponents:  {:e} {:.2e} {:E}\n"_f, 1200, 1250, -5);
  say("padding:    [{:>8}] [{:<8}] [{:^8}] [{:*^9}] [{:08}] [{:+}]\n"_f, "right", "left", "mid", "star", -42, 7);
  say("counts:     [{:1$}] [{:.*}]\n"_f, 7, vesh::usize{5}, "truncated");
  say("positions:  {1} {0} {1}\n"_f, "world", "hello");
  say("debug text: {:?} {:?}\n"_f, str("tab\there \"quoted\"\n"), U'\'');
  say("pointer:    {:p}\n"_f, reinterpret_cast<const void*>(vesh::usize{4096}));
}

void debug_output() {
  say("\n== Structured Debug of a user type\n"_f);
  const Point corners[] = {{0, 0}, {4, 0}, {4, 3}};
  Polygon triangle{"triangle", corners};
  say("Display:    {}\n"_f, corners[2]);
  say("compact:    {:?}\n"_f, triangle);
  say("pretty:\n{:#?}\n"_f, triangle);
  vesh::Option<int> some = vesh::Some(3);
  vesh::Option<int> none = vesh::None;
  say("options:    {:?} {:?}\n"_f, some, none);
}

void text() {
  say("\n== Text and characters\n"_f);
  str word = "Grüße";
  say("{:?} has {} bytes; alphabetic: {}, 'ß' lowercase: {}\n"_f, word, word.len(),
      vesh::char_::is_alphabetic(U'ü'), vesh::char_::is_lowercase(U'ß'));
}

void heap() {
  say("\n== Growable buffers and strings\n"_f);
  pilv::Vec<vesh::u64> squares;
  say("capacities while pushing:"_f);
  vesh::usize last = squares.capacity();
  for (vesh::u64 i = 0; i < 20; ++i) {
    squares.push(i * i);
    if (squares.capacity() != last) {
      last = squares.capacity();
      say(" {}"_f, last);
    }
  }
  say("\nsquares:    {:?}\n"_f, squares.as_slice());
  pilv::String s = pilv::fmt::format("{}-{:>3}-{:#x}"_f, "id", 7, 255);
  say("format:     {:?} (capacity {})\n"_f, s.as_str(), s.capacity());
}

void time() {
  say("\n== Time\n"_f);
  vesh::time::Duration d = vesh::time::Duration::from_millis(1500);
  say("durations:  {:?} {:?} {:.2?}\n"_f, d, vesh::time::Duration::from_nanos(1234), d * 3);
  nusk::time::Instant start = nusk::time::Instant::now();
  volatile vesh::u64 sum = 0;
  for (vesh::u64 i = 0; i < 100000; ++i) sum = sum + i;
  say("a short loop took less than a second: {}\n"_f, start.elapsed() < vesh::time::Duration::from_secs(1));
}

void files() {
  say("\n== Paths and files\n"_f);
  nusk::path::Path p = "/home/ada//notes/./draft.tar.gz";
  say("path:       {}\n"_f, p.display());
  say("components:"_f);
  for (nusk::path::Component c : p.components()) say(" {:?}"_f, c);
  say("\nparent:     {:?}  file name: {:?}  stem: {:?}  extension: {:?}\n"_f, p.parent(), p.file_name(),
      p.file_stem(), p.extension());
  say("equal to /home/ada/notes/draft.tar.gz: {}\n"_f, p == nusk::path::Path("/home/ada/notes/draft.tar.gz"));

  // A scratch directory (made and removed with the C library here) holding
  // three files written by the library.
  char scratch[] = "/tmp/nusk-tour-XXXXXX";
  if (::mkdtemp(scratch) == nullptr) return;
  nusk::path::PathBuf dir(scratch);
  const char* names[] = {"a.txt", "b.log", "c.dat"};
  for (vesh::usize i = 0; i < 3; ++i) {
    pilv::String text;
    for (vesh::usize n = 0; n <= i * 40; ++n) text.push_str("line\n");
    nusk::fs::write(dir.join(names[i]), text).unwrap();
  }
  pilv::Vec<nusk::fs::DirEntry> entries;
  nusk::fs::ReadDir listing = dir.read_dir().unwrap();
  while (auto item = listing.next()) entries.push(std::move(*item).unwrap());
  std::sort(entries.begin(), entries.end(), [](const nusk::fs::DirEntry& a, const nusk::fs::DirEntry& b) {
    return a.file_name() < b.file_name();
  });
  say("listing of a scratch directory:\n"_f);
  for (const nusk::fs::DirEntry& e : entries) {
    nusk::fs::Metadata m = e.metadata().unwrap();
    say("  {:<6} {:>5} bytes  file: {}  read-only: {}\n"_f, e.file_name(), m.len(), m.is_file(),
        m.permissions().readonly());
    nusk::path::PathBuf full = e.path();
    nusk::ffi::CString c_path = nusk::ffi::CString::new_(full.as_bytes()).unwrap();
    (void)::unlink(c_path.as_ptr());
  }
  (void)::rmdir(scratch);
}

void panics() {
  say("\n== Panics unwind and are caught\n"_f);
  // The report would go to standard error; this hook keeps the tour quiet.
  nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {});
  struct Guard {
    ~Guard() { say("a destructor ran while the panic unwound\n"_f); }
  };
  auto caught = nusk::panic::catch_unwind([] {
    Guard guard;
    pilv::Vec<int> v;
    v.push(1);
    return v[3];  // index out of bounds
  });
  pilv::AnyBox payload = std::move(caught).unwrap_err();
  say("caught payload: {:?}\n"_f, nusk::panic::payload_as_str(payload.as_ref()));
  (void)nusk::panic::take_hook();
}

// Inlined into its caller; its own frame still shows in the backtrace.
[[gnu::always_inline]] inline int checked_third(const pilv::Vec<int>& v) { return v[2]; }

[[gnu::noinline]] int third_of_empty() {
  pilv::Vec<int> v;
  return checked_third(v);
}

void backtraces() {
  say("\n== The backtrace of a caught panic\n"_f);
  // The hook runs where the panic was raised, so the backtrace it takes
  // holds the frames that led there, with their files and lines.
  static nusk::sync::Mutex<vesh::Option<nusk::backtrace::Backtrace>> taken(vesh::None);
  nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {
    *taken.lock().unwrap() = nusk::backtrace::Backtrace::force_capture();
  });
  (void)nusk::panic::catch_unwind([] { return third_of_empty(); });
  (void)nusk::panic::take_hook();
  auto guard = taken.lock().unwrap();
  // Shown down to this function's own frame and its line; the frames
  // below are the tour's start-up.
  pilv::String text = pilv::fmt::format("{}"_f, **guard);
  str shown = text.as_str();
  if (vesh::Option<vesh::usize> at = shown.find("backtraces()\n")) {
    const str rest = shown.slice_from(*at + 13);
    shown = shown.slice_to(*at + 13 + rest.find("\n").unwrap_or(rest.len() - 1) + 1);
  }
  say("{}      ...\n"_f, shown);
}

void threads() {
  say("\n== Threads\n"_f);
  pilv::Vec<nusk::thread::JoinHandle<vesh::u64>> workers;
  for (vesh::u64 n = 1; n <= 4; ++n) {
    workers.push(nusk::thread::spawn([n] {
      vesh::u64 sum = 0;
      for (vesh::u64 i = 1; i <= n * 1000; ++i) sum += i;
      return sum;
    }));
  }
  for (auto& worker : workers) say("sum from a spawned thread: {}\n"_f, std::move(worker).join().unwrap());
  static nusk::sync::Once once;
  for (int i = 0; i < 3; ++i) once.call_once([] { say("a Once runs its closure once\n"_f); });
  say("this thread is {:?}\n"_f, nusk::thread::current().name());
}

}  // namespace

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, [] {
    formatting();
    debug_output();
    text();
    heap();
    time();
    files();
    panics();
    backtraces();
    threads();
    return 0;
  });
}
