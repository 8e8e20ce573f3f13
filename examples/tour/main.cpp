// A tour of what the library can do, printed as readable text.
//
// Each section formats with compile-time format strings ("..."_f): a
// malformed string or an argument that cannot be formatted as its
// placeholder asks does not compile.

#include "nusk/io/stdio.hpp"
#include "nusk/panic.hpp"
#include "nusk/rt/main.hpp"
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
#include "vesh/num/from_str_radix.hpp"
#include "vesh/str.hpp"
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
  say("integer exponents: {:e} {:.2e} {:E}\n"_f, 1200, 1250, -5);
  say("padding:    [{:>8}] [{:<8}] [{:^8}] [{:*^9}] [{:08}] [{:+}]\n"_f, "right", "left", "mid", "star", -42, 7);
  say("counts:     [{:1$}] [{:.*}]\n"_f, 7, vesh::usize{5}, "truncated");
  say("positions:  {1} {0} {1}\n"_f, "world", "hello");
  say("debug text: {:?} {:?}\n"_f, str("tab\there \"quoted\"\n"), U'\'');
  say("pointer:    {:p}\n"_f, reinterpret_cast<const void*>(vesh::usize{4096}));
}

void floats() {
  say("\n== Floating point\n"_f);
  say("shortest:   {} {} {} {}\n"_f, 0.1, 1.0 / 3, 1e21, vesh::f32{0.3f});
  say("debug:      {:?} {:?} {:?}\n"_f, 1.0, -0.0, 1e-7);
  say("exponents:  {:e} {:E} {:e} {:.3e}\n"_f, 1234.5, 0.00012, 5e-324, 6.02214076e23);
  say("precision:  {:.2} {:.2} {:.0} {:.0} {:.30}\n"_f, 0.125, 0.375, 2.5, 0.5, 0.1);
  say("padding:    [{:>10.3}] [{:<10}] [{:^10}] [{:+010.2}] [{:08}]\n"_f, 3.14159, 2.5, -1.5, 2.0, -1.5);
  say("specials:   {} {} {} {:+}\n"_f, 1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0, 0.0);
  say("parsed:     {:?} {:?} {:?}\n"_f, vesh::parse<vesh::f64>("2.5e-3"), str("-inf").parse<vesh::f64>(),
      vesh::parse<vesh::f32>("16777217"));
  say("integers:   {:?} {:?} {:?}\n"_f, vesh::parse<int>("-42"), vesh::num::from_str_radix<vesh::u32>("ff", 16),
      vesh::parse<vesh::u8>("256"));
  vesh::Result<vesh::f64, vesh::num::dec2flt::ParseFloatError> bad = vesh::parse<vesh::f64>("1e");
  say("errors:     {} / {}\n"_f, bad.unwrap_err(), vesh::parse<bool>("yes").unwrap_err());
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

}  // namespace

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, [] {
    formatting();
    floats();
    debug_output();
    text();
    heap();
    time();
    panics();
    threads();
    return 0;
  });
}
