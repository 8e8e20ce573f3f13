// A tour of what the library can do, printed as readable text.
//
// Each section is a function of its own, run in the order of `SECTIONS`.
// The sections format with compile-time format strings ("..."_f): a
// malformed string or an argument that cannot be formatted as its
// placeholder asks does not compile. The input section counts the lines and
// words of standard input (scripts/tour.sh gives it README.md).

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "nusk/arch.hpp"
#include "nusk/backtrace.hpp"
#include "nusk/net.hpp"
#include "nusk/prelude.hpp"

using namespace nusk::literals;

namespace {

// Everything the tour shows goes through the library's own print.
template <nusk::fmt::FixedString S, class... Args>
void say(const nusk::fmt::FormatString<S>& fs, const Args&... args) {
  nusk::print(fs, args...);
}

// A user type with Display and Debug: each is a member function.
struct Point {
  int x;
  int y;

  nusk::fmt::Result display(nusk::fmt::Formatter& f) const { return nusk::fmt::write(f, "({}, {})"_f, x, y); }
  nusk::fmt::Result debug(nusk::fmt::Formatter& f) const {
    return f.debug_struct("Point").field("x", x).field("y", y).finish();
  }
};

struct Polygon {
  nusk::str name;
  nusk::Slice<const Point> corners;

  nusk::fmt::Result debug(nusk::fmt::Formatter& f) const {
    return f.debug_struct("Polygon").field("name", name).field("corners", corners).finish();
  }
};

void formatting() {
  say("== Formatting\n"_f);
  say("integers:   {} {} {} {}\n"_f, 42, -128, nusk::u64{18446744073709551615u}, nusk::i128{-1} << 100);
  say("radixes:    {:#x} {:#X} {:#o} {:#b}\n"_f, 255, 255, 8, 5);
  say("int exp:    {:e} {:.2e} {:E}\n"_f, 1200, 1250, -5);
  say("padding:    [{:>8}] [{:<8}] [{:^8}] [{:*^9}] [{:08}] [{:+}]\n"_f, "right", "left", "mid", "star", -42, 7);
  say("counts:     [{:1$}] [{:.*}]\n"_f, 7, nusk::usize{5}, "truncated");
  say("positions:  {1} {0} {1}\n"_f, "world", "hello");
  say("debug text: {:?} {:?}\n"_f, nusk::str("tab\there \"quoted\"\n"), U'\'');
  say("pointer:    {:p}\n"_f, reinterpret_cast<const void*>(nusk::usize{4096}));
}

void floats() {
  say("\n== Floating point\n"_f);
  say("shortest:   {} {} {} {}\n"_f, 0.1, 1.0 / 3, 1e21, nusk::f32{0.3f});
  say("debug:      {:?} {:?} {:?}\n"_f, 1.0, -0.0, 1e-7);
  say("exponents:  {:e} {:E} {:e} {:.3e}\n"_f, 1234.5, 0.00012, 5e-324, 6.02214076e23);
  say("precision:  {:.2} {:.2} {:.0} {:.0} {:.30}\n"_f, 0.125, 0.375, 2.5, 0.5, 0.1);
  say("padding:    [{:>10.3}] [{:<10}] [{:^10}] [{:+010.2}] [{:08}]\n"_f, 3.14159, 2.5, -1.5, 2.0, -1.5);
  say("specials:   {} {} {} {:+}\n"_f, 1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0, 0.0);
  say("parsed:     {:?} {:?} {:?}\n"_f, nusk::parse<nusk::f64>("2.5e-3"), nusk::str("-inf").parse<nusk::f64>(),
      nusk::parse<nusk::f32>("16777217"));
  say("integers:   {:?} {:?} {:?}\n"_f, nusk::parse<int>("-42"), nusk::num::from_str_radix<nusk::u32>("ff", 16),
      nusk::parse<nusk::u8>("256"));
  nusk::Result<nusk::f64, nusk::num::ParseFloatError> bad = nusk::parse<nusk::f64>("1e");
  say("errors:     {} / {}\n"_f, bad.unwrap_err(), nusk::parse<bool>("yes").unwrap_err());
}

void debug_output() {
  say("\n== Structured Debug of a user type\n"_f);
  const Point corners[] = {{0, 0}, {4, 0}, {4, 3}};
  Polygon triangle{"triangle", corners};
  say("Display:    {}\n"_f, corners[2]);
  say("compact:    {:?}\n"_f, triangle);
  say("pretty:\n{:#?}\n"_f, triangle);
  nusk::Option<int> some = nusk::Some(3);
  nusk::Option<int> none = nusk::None;
  say("options:    {:?} {:?}\n"_f, some, none);
}

void text() {
  say("\n== Text and characters\n"_f);
  nusk::str word = "Grüße";
  say("{:?} has {} bytes; alphabetic: {}, 'ß' lowercase: {}\n"_f, word, word.len(),
      nusk::char_::is_alphabetic(U'ü'), nusk::char_::is_lowercase(U'ß'));
  say("uppercase:  {}\n"_f, nusk::str_::to_uppercase(word));
}

void heap() {
  say("\n== Growable buffers and strings\n"_f);
  nusk::Vec<nusk::u64> squares;
  say("capacities while pushing:"_f);
  nusk::usize last = squares.capacity();
  for (nusk::u64 i = 0; i < 20; ++i) {
    squares.push(i * i);
    if (squares.capacity() != last) {
      last = squares.capacity();
      say(" {}"_f, last);
    }
  }
  say("\nsquares:    {:?}\n"_f, squares.as_slice());
  nusk::String s = nusk::fmt::format("{}-{:>3}-{:#x}"_f, "id", 7, 255);
  say("format:     {:?} (capacity {})\n"_f, s.as_str(), s.capacity());
}

void ordered_map() {
  say("\n== Ordered map\n"_f);
  nusk::collections::BTreeMap<nusk::String, nusk::usize> counts;
  for (nusk::str word : {"pear", "fig", "apple", "fig", "kiwi", "fig", "apple"})
    counts.entry(nusk::String(word)).or_insert(0) += 1;
  say("word counts: {:?}\n"_f, counts);
  say("fig:         {:?}, plum: {:?}\n"_f, counts.get(nusk::str("fig")), counts.get(nusk::str("plum")));
  say("from g on:  "_f);
  for (auto [word, n] : counts.range(nusk::ops::Included(nusk::str("g")), nusk::ops::Unbounded))
    say(" {}={}"_f, word, n);
  nusk::collections::BTreeMap<nusk::u64, nusk::u64> squares;
  for (nusk::u64 i = 0; i < 1000; ++i) squares.insert(i, i * i);
  auto tail = squares.split_off(990);
  say("\nsplit off:   {} + {} entries, the last {:?}\n"_f, squares.len(), tail.len(), tail.last_key_value());
}

void time() {
  say("\n== Time\n"_f);
  nusk::time::Duration d = nusk::time::Duration::from_millis(1500);
  say("durations:  {:?} {:?} {:.2?}\n"_f, d, nusk::time::Duration::from_nanos(1234), d * 3);
  nusk::time::Instant start = nusk::time::Instant::now();
  volatile nusk::u64 sum = 0;
  for (nusk::u64 i = 0; i < 100000; ++i) sum = sum + i;
  say("a short loop took less than a second: {}\n"_f, start.elapsed() < nusk::time::Duration::from_secs(1));
}

// The lines and words of a buffered reader. A read error ends the count:
// VORN_TRY hands it to the caller.
struct Counts {
  nusk::usize lines = 0;
  nusk::usize words = 0;
};

template <class R>
nusk::Result<Counts, nusk::io::Error> count_words(R& reader) {
  Counts counts;
  nusk::String line;
  while (VORN_TRY(reader.read_line(line)) != 0) {
    ++counts.lines;
    for (nusk::str word : line.as_str().split_whitespace()) {
      (void)word;
      ++counts.words;
    }
    line.clear();
  }
  return nusk::Ok(counts);
}

void input() {
  say("\n== Reading input, errors as values\n"_f);
  if (::isatty(0)) {
    say("standard input is a terminal; pipe text in to count it\n"_f);
  } else {
    auto in = nusk::io::stdin().lock();
    nusk::Result<Counts, nusk::io::Error> counted = count_words(in);
    if (counted.is_ok())
      say("standard input: {} lines, {} words\n"_f, counted.unwrap().lines, counted.unwrap().words);
    else
      say("reading standard input failed: {}\n"_f, counted.unwrap_err());
  }
  nusk::io::Cursor broken("fine\n\xff\n");
  nusk::io::Error error = count_words(broken).unwrap_err();
  say("bytes that are not UTF-8: {} (kind {:?})\n"_f, error, error.kind());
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
  for (nusk::usize i = 0; i < 3; ++i) {
    nusk::String text;
    for (nusk::usize n = 0; n <= i * 40; ++n) text.push_str("line\n");
    nusk::fs::write(dir.join(names[i]), text).unwrap();
  }
  nusk::Vec<nusk::fs::DirEntry> entries;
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

void environment() {
  say("\n== Arguments, environment and a scratch tree\n"_f);
  // The library captured the arguments when it was loaded.
  nusk::env::ArgsOs args = nusk::env::args_os();
  nusk::usize count = args.len();
  nusk::Option<nusk::ffi::OsString> program = args.next();
  if (program.is_some())
    say("the program is {}, with {} argument(s) after its name\n"_f,
        nusk::path::Path(program->as_os_str()).file_name().unwrap_or(""), count - 1);
  say("HOME: {:?}; an unset variable: {}\n"_f, nusk::env::var("HOME"), nusk::env::var("NUSK_TOUR_UNSET").unwrap_err());

  // A tree under the temporary directory, made, used and removed, with
  // every error a value.
  nusk::path::PathBuf root = nusk::env::temp_dir().join(nusk::format("nusk-tour-{}"_f, ::getpid()));
  auto tree = [&]() -> nusk::io::Result<nusk::u64> {
    nusk::path::PathBuf deep = root.join("a/b/c");
    VORN_TRY(nusk::fs::create_dir_all(deep));
    VORN_TRY(nusk::fs::write(deep.join("note.txt"), "three levels down\n"));
    nusk::u64 copied = VORN_TRY(nusk::fs::copy(deep.join("note.txt"), root.join("note.txt")));
    VORN_TRY(nusk::fs::remove_dir_all(root));
    return nusk::Ok(copied);
  };
  nusk::io::Result<nusk::u64> made = tree();
  if (made.is_ok())
    say("made {} with a note three levels down, copied its {} bytes to the top, removed it: still there: {}\n"_f,
        root.display(), made.unwrap(), root.exists());
  else
    say("the scratch tree failed: {}\n"_f, made.unwrap_err());
}

void child_processes() {
  say("\n== Child processes\n"_f);
  // A shell that writes to both streams and ends with a code of its own;
  // output() collects both streams to their ends and waits.
  nusk::io::Result<nusk::process::Output> out = nusk::process::Command("/bin/sh")
                                                     .args({"-c", "echo hello from $0; echo to stderr >&2; exit 3"})
                                                     .arg0("child")
                                                     .output();
  if (out.is_err()) {
    say("the child did not start: {}\n"_f, out.unwrap_err());
    return;
  }
  const nusk::process::Output& o = out.value_unchecked();
  say("{}; success: {}; it wrote {:?} and {:?}\n"_f, o.status, o.status.success(),
      nusk::String::from_utf8_lossy(o.stdout), nusk::String::from_utf8_lossy(o.stderr));
  // A program that is not there is an error value, not a dead child.
  say("a missing program: {}\n"_f, nusk::process::Command("no-such-program-of-the-tour").status().unwrap_err());
}

void panics() {
  say("\n== Panics unwind and are caught\n"_f);
  struct Guard {
    ~Guard() { say("a destructor ran while the panic unwound\n"_f); }
  };
  // The panic hook reports on standard error, naming the thread, before
  // the panic unwinds to the thread's start, where join receives it.
  auto worker = nusk::thread::Builder().name(nusk::String("indexer")).spawn([] {
    Guard guard;
    nusk::Vec<int> v{1};
    return v[3];  // index out of bounds
  });
  nusk::Result<int, nusk::AnyBox> joined = std::move(worker).unwrap().join();
  nusk::AnyBox payload = std::move(joined).unwrap_err();
  say("join gave the payload: {:?}\n"_f, nusk::panic::payload_as_str(payload.as_ref()));
  // catch_unwind stops a panic on the same thread.
  auto caught = nusk::panic::catch_unwind([] { nusk::panicking::panic("caught on the spot"); });
  say("catch_unwind gave: {:?}\n"_f, nusk::panic::payload_as_str(std::move(caught).unwrap_err().as_ref()));
}

// Inlined into its caller; its own frame still shows in the backtrace.
[[gnu::always_inline]] inline int checked_third(const nusk::Vec<int>& v) { return v[2]; }

[[gnu::noinline]] int third_of_empty() {
  nusk::Vec<int> v;
  return checked_third(v);
}

void backtraces() {
  say("\n== The backtrace of a caught panic\n"_f);
  // The hook runs where the panic was raised, so the backtrace it takes
  // holds the frames that led there, with their files and lines.
  static nusk::sync::Mutex<nusk::Option<nusk::backtrace::Backtrace>> taken(nusk::None);
  nusk::panic::set_hook([](const nusk::panic::PanicInfo&) {
    *taken.lock().unwrap() = nusk::backtrace::Backtrace::force_capture();
  });
  (void)nusk::panic::catch_unwind([] { return third_of_empty(); });
  (void)nusk::panic::take_hook();
  auto guard = taken.lock().unwrap();
  // Shown down to this function's own frame and its line; the frames
  // below are the tour's start-up.
  nusk::String text = nusk::fmt::format("{}"_f, **guard);
  nusk::str shown = text.as_str();
  if (nusk::Option<nusk::usize> at = shown.find("backtraces()\n")) {
    const nusk::str rest = shown.slice_from(*at + 13);
    shown = shown.slice_to(*at + 13 + rest.find("\n").unwrap_or(rest.len() - 1) + 1);
  }
  say("{}      ...\n"_f, shown);
}

void threads() {
  say("\n== Threads\n"_f);
  nusk::Vec<nusk::thread::JoinHandle<nusk::u64>> workers;
  for (nusk::u64 n = 1; n <= 4; ++n) {
    workers.push(nusk::thread::spawn([n] {
      nusk::u64 sum = 0;
      for (nusk::u64 i = 1; i <= n * 1000; ++i) sum += i;
      return sum;
    }));
  }
  for (auto& worker : workers) say("sum from a spawned thread: {}\n"_f, std::move(worker).join().unwrap());
  static nusk::sync::Once once;
  for (int i = 0; i < 3; ++i) once.call_once([] { say("a Once runs its closure once\n"_f); });
  say("this thread is {:?}\n"_f, nusk::thread::current().name());
}

// A queue between threads: a Vec under a Mutex, and a Condvar that wakes
// the consumer when there is something to take or the producer is done.
struct Queue {
  nusk::Vec<nusk::u64> items;
  bool done = false;
};

struct SharedQueue {
  nusk::sync::Mutex<Queue> queue{Queue{}};
  nusk::sync::Condvar ready;
};

void queue() {
  say("\n== A Mutex and Condvar queue\n"_f);
  auto shared = nusk::make_arc<SharedQueue>();
  auto consumer = nusk::thread::spawn([shared] {
    nusk::u64 total = 0;
    nusk::usize taken = 0;
    for (;;) {
      auto guard = shared->queue.lock().unwrap();
      guard = shared->ready.wait_while(std::move(guard), [](Queue& q) { return q.items.is_empty() && !q.done; })
                  .unwrap();
      if (guard->items.is_empty()) return std::pair(taken, total);
      for (nusk::u64 item : guard->items) total += item;
      taken += guard->items.len();
      guard->items.clear();
    }
  });
  for (nusk::u64 i = 1; i <= 100; ++i) {
    shared->queue.lock().unwrap()->items.push(i);
    shared->ready.notify_one();
  }
  shared->queue.lock().unwrap()->done = true;
  shared->ready.notify_one();
  auto [taken, total] = std::move(consumer).join().unwrap();
  say("the consumer took {} items adding up to {}\n"_f, taken, total);
}

void hashing_channels_and_cpu() {
  say("\n== Hash maps, channels and the processor\n"_f);
  // Keys hash with SipHash under this map's own random keys.
  nusk::str text = "the quick fox and the lazy dog and the cat";
  nusk::collections::HashMap<nusk::str, nusk::usize> counts;
  for (nusk::str word : text.split_whitespace()) counts.entry(word).or_insert(0) += 1;
  say("{} distinct words:"_f, counts.len());
  // In the text's order: each word's count is taken out the first time.
  for (nusk::str word : text.split_whitespace())
    if (auto n = counts.remove(word)) say(" {}={}"_f, word, *n);
  say("\n"_f);

  auto [tx, rx] = nusk::sync::mpsc::channel<nusk::String>();
  auto producer = nusk::thread::spawn([tx = std::move(tx)] {
    for (int i = 1; i <= 3; ++i) tx.send(nusk::format("message {}"_f, i)).unwrap();
  });
  for (nusk::String& message : rx) say("received {:?} from another thread\n"_f, message.as_str());
  std::move(producer).join().unwrap();

  say("avx2: {}; detected:"_f, nusk::arch::is_x86_feature_detected("avx2"));
  for (nusk::arch::x86::Feature f : nusk::arch::x86::features())
    if (nusk::arch::x86::test(f)) say(" {}"_f, nusk::arch::x86::to_str(f));
  say("\n"_f);
}

void network() {
  say("\n== Addresses and sockets\n"_f);
  using namespace nusk::net;
  Ipv6Addr mapped = Ipv4Addr(192, 0, 2, 1).to_ipv6_mapped();
  say("addresses:  {} {} [{:>12}] global: {}\n"_f, mapped, Ipv6Addr(0x2001, 0xdb8, 0, 0, 1, 0, 0, 1),
      Ipv4Addr::LOCALHOST, Ipv4Addr(8, 8, 8, 8).is_global());
  say("parsing:    {:?} {:?}\n"_f, SocketAddr::from_str("[::1]:8080"), Ipv4Addr::from_str("1.2.3.256"));
  // An echo exchange with a server thread on a port the kernel picks, as
  // examples/echo does at length.
  TcpListener listener = TcpListener::bind("127.0.0.1:0").unwrap();
  SocketAddr addr = listener.local_addr().unwrap();
  auto server = nusk::thread::spawn([&listener] {
    TcpStream conn = std::move(listener.accept().unwrap().first);
    nusk::Vec<nusk::u8> got;
    conn.read_to_end(got).unwrap();
    conn.write_all(got).unwrap();
  });
  TcpStream client = TcpStream::connect(addr).unwrap();
  client.write_all("ping over loopback").unwrap();
  client.shutdown(Shutdown::Write).unwrap();
  nusk::String echo;
  client.read_to_string(echo).unwrap();
  std::move(server).join().unwrap();
  say("echo:       {:?} came back from port {}\n"_f, echo.as_str(), addr.port());
}

// The tour's sections, in order; a new section is a function and a line here.
constexpr void (*SECTIONS[])() = {
    formatting,
    floats,
    debug_output,
    text,
    heap,
    ordered_map,
    time,
    input,
    files,
    environment,
    child_processes,
    panics,
    backtraces,
    threads,
    queue,
    hashing_channels_and_cpu,
    network,
};

}  // namespace

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, [] {
    for (auto section : SECTIONS) section();
  });
}
