// The standard streams as a whole process sees them, one scenario per
// argument.
//
// Usage: stdio_process_scenario SCENARIO. Most scenarios run under a plain C++ main, so a
// descriptor the driver closed stays closed (the start-up frame would
// reopen it on /dev/null); those that need the start-up frame say so.
// Marks written with `say` go straight to descriptor 2.
#include "nusk/io/stdio.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "nusk/io/box_write.hpp"
#include "nusk/io/buf_writer.hpp"
#include "nusk/io/copy.hpp"
#include "nusk/io/empty.hpp"
#include "nusk/rt/main.hpp"
#include "pilv/string.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"

using namespace vesh::literals;

namespace {

void say(const std::string& text) { (void)!write(2, text.data(), text.size()); }

// Prints while it is itself being printed.
struct PrintsWhileFormatted {
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const {
    VORN_TRY(f.write_str("["));
    nusk::io::print("inner"_f);
    return f.write_str("]");
  }
};

// A capture buffer owned by the scenario.
struct Capture : nusk::io::Write<Capture> {
  std::string* text;
  explicit Capture(std::string* t) : text(t) {}
  nusk::io::Result<vesh::usize> write(vesh::Slice<const vesh::u8> buf) {
    text->append(reinterpret_cast<const char*>(buf.as_ptr()), buf.len());
    return vesh::Ok(buf.len());
  }
  nusk::io::Result<void> flush() { return vesh::Ok(); }
};

// Gives other threads every chance to write between its pieces.
struct Slow {
  const char* text;
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const {
    for (const char* c = text; *c != 0; ++c) {
      VORN_TRY(f.write_str(vesh::str(c, 1)));
      std::this_thread::yield();
    }
    return vesh::Ok();
  }
};

int whole_lines() {
  auto worker = [](const char* text) {
    for (int i = 0; i < 2000; ++i) nusk::io::println("{}|{}"_f, Slow{text}, Slow{text});
  };
  std::thread a(worker, "aaaa"), b(worker, "bbbb");
  a.join();
  b.join();
  return 0;
}

int closed_stdout() {
  std::string long_line(3000, 'x');
  nusk::io::println("hello {}"_f, 1);
  nusk::io::print("{}"_f, vesh::str(long_line.data(), long_line.size()));
  nusk::io::println("{} and no newline after this:"_f, 2);
  nusk::io::print("tail"_f);
  if (nusk::io::stdout().flush().is_err()) say("flush failed\n");
  say("survived\n");
  return 0;
}

int closed_stdin() {
  pilv::String line;
  auto n = nusk::io::stdin().read_line(line);
  if (n.is_err()) return 3;
  pilv::Vec<vesh::u8> rest;
  auto m = nusk::io::stdin().read_to_end(rest);
  if (m.is_err()) return 4;
  say("read " + std::to_string(n.value_unchecked()) + " and " + std::to_string(m.value_unchecked()) + "\n");
  return 0;
}

int read_lines() {
  auto in = nusk::io::stdin().lock();
  pilv::String line;
  int lines = 0;
  for (;;) {
    line.clear();
    auto n = in.read_line(line);
    if (n.is_err()) return 3;
    if (n.value_unchecked() == 0) break;
    ++lines;
    nusk::io::print("{}: {}"_f, lines, line.as_str());
  }
  say(std::to_string(lines) + " lines\n");
  return 0;
}

int capture() {
  std::string captured;
  auto none = nusk::io::set_print(nusk::io::BoxWrite::new_(Capture(&captured)));
  if (none.is_some()) return 3;
  nusk::io::println("captured {}"_f, 1);
  std::thread other([] { nusk::io::println("from the other thread"_f); });
  other.join();
  nusk::io::print("captured {}\n"_f, 2);
  auto back = nusk::io::set_print(vesh::None);
  if (back.is_none() || back->downcast<Capture>() == nullptr) return 4;
  nusk::io::println("not captured"_f);
  say("captured: " + captured);
  return 0;
}

// The handles as shared values: a shared handle locks inside, so it is a
// reader or writer like any other, and byte-taking calls take text.
int shared_handles() {
  const nusk::io::Stdin in = nusk::io::stdin();
  const nusk::io::Stdout out = nusk::io::stdout();
  const nusk::io::Stderr err = nusk::io::stderr();
  auto copied = nusk::io::copy(in, out);
  if (copied.is_err() || copied.value_unchecked() != 4) return 3;
  if (out.write_all("direct, ").is_err()) return 8;
  {
    nusk::io::BufWriter<const nusk::io::Stdout&> buffered(out);
    if (buffered.write_all("buffered, ").is_err()) return 4;
    const std::string rest = "then flushed\n";
    if (buffered.write_all(rest).is_err()) return 5;
  }
  if (nusk::io::copy(nusk::io::empty(), out).is_err()) return 6;
  if (err.write_all("to stderr\n").is_err()) return 7;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* which = argc > 1 ? argv[1] : "";
  if (std::strcmp(which, "closed_stdout") == 0) return closed_stdout();
  if (std::strcmp(which, "closed_stdin") == 0) return closed_stdin();
  if (std::strcmp(which, "read_lines") == 0) return read_lines();
  if (std::strcmp(which, "capture") == 0) return capture();
  if (std::strcmp(which, "shared_handles") == 0) return shared_handles();
  if (std::strcmp(which, "whole_lines") == 0) return whole_lines();
  if (std::strcmp(which, "no_newline") == 0) {
    nusk::io::println("first line"_f);
    nusk::io::print("no newline at the end"_f);
    return 0;
  }
  if (std::strcmp(which, "no_newline_start") == 0) {
    return nusk::rt::start(argc, argv, [] { nusk::io::print("under the start-up frame"_f); });
  }
  if (std::strcmp(which, "after_cleanup") == 0) {
    nusk::io::print("buffered, "_f);
    nusk::io::stdio::stdout_::cleanup();
    nusk::io::print("then unbuffered"_f);
    // No exit handlers: only what already reached the descriptor counts.
    _exit(0);
  }
  if (std::strcmp(which, "nested") == 0) {
    nusk::io::println("a {} b"_f, PrintsWhileFormatted{});
    auto held = nusk::io::stdout().lock();
    nusk::io::println("printed while a lock is held"_f);
    return 0;
  }
  if (std::strcmp(which, "stdout_full") == 0) {
    return nusk::rt::start(argc, argv, [] {
      int full = open("/dev/full", O_WRONLY);
      if (full < 0 || dup2(full, 1) < 0) return 3;
      nusk::io::println("lost"_f);
      return 0;
    });
  }
  if (std::strcmp(which, "eprint") == 0) {
    nusk::io::eprint("one, "_f);
    nusk::io::eprintln("two {}"_f, 2);
    return 0;
  }
  return 2;
}
