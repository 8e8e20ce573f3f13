// A tour of what the library can do, printed as readable text.
//
// Each section formats with compile-time format strings ("..."_f): a
// malformed string or an argument that cannot be formatted as its
// placeholder asks does not compile.

#include "nusk/arch/is_x86_feature_detected.hpp"
#include "nusk/arch/x86/cache.hpp"
#include "nusk/collections/hash_map.hpp"
#include "nusk/io/stdio.hpp"
#include "nusk/panic.hpp"
#include "nusk/rt/main.hpp"
#include "nusk/sync/mpsc.hpp"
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

void panics() {
  say("\n== Panics unwind and are caught\n"_f);
  // The report would go to standard error; this hook keeps the tour quiet.
  nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {});
  struct Guard {
    ~Guard() noexcept(false) { say("a destructor ran while the panic unwound\n"_f); }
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

void hashing_channels_and_cpu() {
  say("\n== Hash maps, channels and the processor\n"_f);
  // Keys hash with SipHash under this map's own random keys.
  str text = "the quick fox and the lazy dog and the cat";
  nusk::collections::HashMap<str, vesh::usize> counts;
  for (str word : text.split_whitespace()) counts.entry(word).or_insert(0) += 1;
  say("{} distinct words:"_f, counts.len());
  // In the text's order: each word's count is taken out the first time.
  for (str word : text.split_whitespace())
    if (auto n = counts.remove(word)) say(" {}={}"_f, word, *n);
  say("\n"_f);

  auto [tx, rx] = nusk::sync::mpsc::channel<pilv::String>();
  auto producer = nusk::thread::spawn([tx = std::move(tx)] {
    for (int i = 1; i <= 3; ++i) tx.send(pilv::fmt::format("message {}"_f, i)).unwrap();
  });
  for (pilv::String& message : rx) say("received {:?} from another thread\n"_f, message.as_str());
  std::move(producer).join().unwrap();

  say("avx2: {}; detected:"_f, nusk::arch::is_x86_feature_detected("avx2"));
  for (nusk::arch::x86::Feature f : nusk::arch::x86::features())
    if (nusk::arch::x86::test(f)) say(" {}"_f, nusk::arch::x86::to_str(f));
  say("\n"_f);
}

}  // namespace

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, [] {
    formatting();
    debug_output();
    text();
    heap();
    time();
    panics();
    threads();
    hashing_channels_and_cpu();
    return 0;
  });
}
