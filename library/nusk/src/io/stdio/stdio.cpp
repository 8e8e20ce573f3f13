// The standard streams: the process-wide instances, their handles, printing
// with per-thread sinks, and the shut-down step.

#include "nusk/io/stdio.hpp"

#include <stdlib.h>

#include <atomic>
#include <new>
#include <utility>

#include "borrow_cell.hpp"
#include "nusk/io/buf_reader.hpp"
#include "nusk/io/line_writer.hpp"
#include "nusk/io/stdio/raw.hpp"
#include "nusk/lazy/sync_once_cell.hpp"
#include "nusk/sync/mutex.hpp"
#include "nusk/sync/once.hpp"
#include "nusk/sys/unix/stdio.hpp"
#include "nusk/sys_common/at_exit.hpp"
#include "nusk/sys_common/remutex.hpp"
#include "nusk/thread/local.hpp"
#include "nusk/thread/thread.hpp"
#include "vesh/fmt/write.hpp"
#include "vesh/panicking/panic_format.hpp"

using namespace vesh::literals;

namespace nusk::io::stdio {

namespace detail {

// The handles keep only an instance's address and their locks only the lock
// guard, in storage of a fixed size, so the layout stays in this file.

struct StdinInstance {
  // Not reentrant: reading is never re-entered from inside a read. Its
  // poison flag is recorded but never consulted: a thread that panicked
  // halfway through a line is no reason to refuse standard input to others.
  sync::Mutex<BufReader<StdinRaw>> lock;
};

struct StdoutInstance {
  // Reentrant, so a thread may print while it holds a StdoutLock or while
  // one of its own prints is formatting a value; the cell catches a write
  // re-entered from inside a write.
  sys_common::remutex::ReentrantMutex<BorrowCell<LineWriter<StdoutRaw>>> lock;
};

struct StderrInstance {
  constexpr StderrInstance() : lock(BorrowCell<StderrRaw>()) {}

  sys_common::remutex::ReentrantMutex<BorrowCell<StderrRaw>> lock;
};

}  // namespace detail

namespace {

using detail::BorrowCell;
using detail::StderrInstance;
using detail::StdinInstance;
using detail::StdoutInstance;

using StdinGuard = sync::MutexGuard<BufReader<StdinRaw>>;
using StdoutGuard = sys_common::remutex::ReentrantMutexGuard<BorrowCell<LineWriter<StdoutRaw>>>;
using StderrGuard = sys_common::remutex::ReentrantMutexGuard<BorrowCell<StderrRaw>>;

// Holds a static that is never destroyed: other threads may still print
// while the process runs its exit handlers.
template <class T>
union Forever {
  constexpr Forever() : value() {}
  ~Forever() {}
  T value;
};

constinit Forever<lazy::SyncOnceCell<StdinInstance>> STDIN_CELL;
constinit Forever<lazy::SyncOnceCell<StdoutInstance>> STDOUT_CELL;
constinit Forever<StderrInstance> STDERR_INSTANCE;
constinit sync::Once STDERR_INIT;

// The one place where the flush at exit is arranged. The at-exit queue runs
// it when main runs under nusk::rt::start; a plain C++ main never drains
// that queue, so the C library's exit handlers run it too. A second run
// finds an unbuffered writer with nothing in it.
void register_shutdown_flush() {
  (void)sys_common::at_exit([] { stdout_::cleanup(); });
  (void)::atexit([] { stdout_::cleanup(); });
}

StdinInstance& stdin_instance() {
  const StdinInstance& s = STDIN_CELL.value.get_or_init([] {
    return StdinInstance{
        sync::Mutex<BufReader<StdinRaw>>(BufReader<StdinRaw>(sys::unix::stdio::STDIN_BUF_SIZE, StdinRaw()))};
  });
  return const_cast<StdinInstance&>(s);
}

StdoutInstance& stdout_instance() {
  const StdoutInstance& s = STDOUT_CELL.value.get_or_init_pin(
      [] {
        return StdoutInstance{sys_common::remutex::ReentrantMutex<BorrowCell<LineWriter<StdoutRaw>>>(
            BorrowCell<LineWriter<StdoutRaw>>(LineWriter<StdoutRaw>(StdoutRaw())))};
      },
      [](StdoutInstance& made) {
        made.lock.init();
        register_shutdown_flush();
      });
  return const_cast<StdoutInstance&>(s);
}

StderrInstance& stderr_instance() {
  STDERR_INIT.call_once([] { STDERR_INSTANCE.value.lock.init(); });
  return STDERR_INSTANCE.value;
}

}  // namespace

// ---- standard input ----

Stdin stdin() { return Stdin(&stdin_instance()); }

StdinLock Stdin::lock() const {
  auto r = inner_->lock.lock();
  StdinLock l;
  l.put(r.is_ok() ? std::move(r).unwrap() : std::move(r).unwrap_err().into_inner());
  return l;
}
Result<usize> Stdin::read_line(pilv::String& buf) const { return lock().read_line(buf); }
Result<usize> Stdin::read(vesh::Slice<u8> buf) const { return lock().read(buf); }
Result<usize> Stdin::read_vectored(vesh::Slice<IoSliceMut> bufs) const { return lock().read_vectored(bufs); }
Result<usize> Stdin::read_to_end(pilv::Vec<u8>& buf) const { return lock().read_to_end(buf); }
Result<usize> Stdin::read_to_string(pilv::String& buf) const { return lock().read_to_string(buf); }
Result<void> Stdin::read_exact(vesh::Slice<u8> buf) const { return lock().read_exact(buf); }

StdinLock::StdinLock(StdinLock&& other) noexcept { put(std::move(other.guard<StdinGuard>())); }
StdinLock::~StdinLock() { guard<StdinGuard>().~StdinGuard(); }
Result<usize> StdinLock::read(vesh::Slice<u8> buf) { return guard<StdinGuard>()->read(buf); }
Result<usize> StdinLock::read_vectored(vesh::Slice<IoSliceMut> bufs) {
  return guard<StdinGuard>()->read_vectored(bufs);
}
Result<usize> StdinLock::read_to_end(pilv::Vec<u8>& buf) { return guard<StdinGuard>()->read_to_end(buf); }
Result<usize> StdinLock::read_to_string(pilv::String& buf) { return guard<StdinGuard>()->read_to_string(buf); }
Result<void> StdinLock::read_exact(vesh::Slice<u8> buf) { return guard<StdinGuard>()->read_exact(buf); }
Result<vesh::Slice<const u8>> StdinLock::fill_buf() { return guard<StdinGuard>()->fill_buf(); }
void StdinLock::consume(usize n) { guard<StdinGuard>()->consume(n); }
Result<usize> StdinLock::read_until(u8 delim, pilv::Vec<u8>& buf) {
  return guard<StdinGuard>()->read_until(delim, buf);
}
Result<usize> StdinLock::read_line(pilv::String& buf) { return guard<StdinGuard>()->read_line(buf); }

// ---- standard output ----

Stdout stdout() { return Stdout(&stdout_instance()); }

StdoutLock Stdout::lock() const {
  StdoutLock l;
  l.put(inner_->lock.lock());
  return l;
}
Result<usize> Stdout::write(vesh::ByteSlice buf) const { return lock().write(buf); }
Result<usize> Stdout::write_vectored(vesh::Slice<const IoSlice> bufs) const { return lock().write_vectored(bufs); }
Result<void> Stdout::flush() const { return lock().flush(); }
Result<void> Stdout::write_all(vesh::ByteSlice buf) const { return lock().write_all(buf); }
Result<void> Stdout::write_all_vectored(vesh::Slice<IoSlice> bufs) const { return lock().write_all_vectored(bufs); }
Result<void> Stdout::write_fmt(const vesh::fmt::Arguments& args) const { return lock().write_fmt(args); }

// Each operation borrows the writer only for itself, so a value whose
// formatting prints does not meet the borrow of the print around it.
StdoutLock::StdoutLock(StdoutLock&& other) noexcept { put(std::move(other.guard<StdoutGuard>())); }
StdoutLock::~StdoutLock() { guard<StdoutGuard>().~StdoutGuard(); }
Result<usize> StdoutLock::write(vesh::ByteSlice buf) { return (*guard<StdoutGuard>()).borrow_mut()->write(buf); }
Result<usize> StdoutLock::write_vectored(vesh::Slice<const IoSlice> bufs) {
  return (*guard<StdoutGuard>()).borrow_mut()->write_vectored(bufs);
}
Result<void> StdoutLock::flush() { return (*guard<StdoutGuard>()).borrow_mut()->flush(); }
Result<void> StdoutLock::write_all(vesh::ByteSlice buf) {
  return (*guard<StdoutGuard>()).borrow_mut()->write_all(buf);
}
Result<void> StdoutLock::write_all_vectored(vesh::Slice<IoSlice> bufs) {
  return (*guard<StdoutGuard>()).borrow_mut()->write_all_vectored(bufs);
}

namespace {

// The formatted-write adaptor of the shared loop, with the line writer
// reached directly rather than through this lock's table: printing is the
// hot path of standard output.
struct StdoutAdaptor {
  const BorrowCell<LineWriter<StdoutRaw>>* cell;
  vesh::Option<Error> error;

  vesh::fmt::Result write_str(vesh::str s) {
    Result<void> r = cell->borrow_mut()->write_all(vesh::Slice<const u8>(s.as_ptr(), s.len()));
    if (VORN_LIKELY(r.is_ok())) return vesh::Ok();
    error = vesh::Option<Error>(std::move(r).error_unchecked());
    return vesh::Err(vesh::fmt::Error{});
  }
};

}  // namespace

Result<void> StdoutLock::write_fmt(const vesh::fmt::Arguments& args) {
  StdoutAdaptor output{&*guard<StdoutGuard>(), vesh::None};
  if (VORN_LIKELY(vesh::fmt::write(vesh::fmt::WriteRef(output), args).is_ok())) return vesh::Ok();
  if (output.error.is_some()) return vesh::Err(std::move(output.error).unwrap());
  return vesh::Err(Error(ErrorKind::Other, "formatter error"));
}

// ---- standard error ----

Stderr stderr() { return Stderr(&stderr_instance()); }

StderrLock Stderr::lock() const {
  StderrLock l;
  l.put(inner_->lock.lock());
  return l;
}
Result<usize> Stderr::write(vesh::ByteSlice buf) const { return lock().write(buf); }
Result<usize> Stderr::write_vectored(vesh::Slice<const IoSlice> bufs) const { return lock().write_vectored(bufs); }
Result<void> Stderr::flush() const { return lock().flush(); }
Result<void> Stderr::write_all(vesh::ByteSlice buf) const { return lock().write_all(buf); }
Result<void> Stderr::write_all_vectored(vesh::Slice<IoSlice> bufs) const { return lock().write_all_vectored(bufs); }
Result<void> Stderr::write_fmt(const vesh::fmt::Arguments& args) const { return lock().write_fmt(args); }

StderrLock::StderrLock(StderrLock&& other) noexcept { put(std::move(other.guard<StderrGuard>())); }
StderrLock::~StderrLock() { guard<StderrGuard>().~StderrGuard(); }
Result<usize> StderrLock::write(vesh::ByteSlice buf) { return (*guard<StderrGuard>()).borrow_mut()->write(buf); }
Result<usize> StderrLock::write_vectored(vesh::Slice<const IoSlice> bufs) {
  return (*guard<StderrGuard>()).borrow_mut()->write_vectored(bufs);
}
Result<void> StderrLock::flush() { return (*guard<StderrGuard>()).borrow_mut()->flush(); }
Result<void> StderrLock::write_all(vesh::ByteSlice buf) {
  return (*guard<StderrGuard>()).borrow_mut()->write_all(buf);
}
Result<void> StderrLock::write_all_vectored(vesh::Slice<IoSlice> bufs) {
  return (*guard<StderrGuard>()).borrow_mut()->write_all_vectored(bufs);
}

// ---- printing ----

namespace {

using Slot = BorrowCell<vesh::Option<BoxWrite>>;

// Becomes true when any thread first installs a sink; until then printing
// skips the thread-local lookup. No ordering needed: a thread only ever
// looks for its own sink, which it installed itself.
std::atomic<bool> LOCAL_STREAMS{false};

VORN_THREAD_LOCAL(Slot, LOCAL_STDOUT, Slot());
VORN_THREAD_LOCAL(Slot, LOCAL_STDERR, Slot());

// Outside the template: the format literal is then compiled once, and
// clang accepts it.
[[noreturn]] VORN_COLD void print_failed(vesh::str label, const Error& error) {
  vesh::panicking::panic("failed printing to {}: {}"_f, label, error);
}

template <class Global>
void print_to(const vesh::fmt::Arguments& args, const thread::LocalKey<Slot>& local, Global global, vesh::str label) {
  Result<void> result = [&]() -> Result<void> {
    if (LOCAL_STREAMS.load(std::memory_order_relaxed)) {
      // The sink is out of its slot while it writes, so a print or panic
      // raised inside it goes to the real stream instead of recursing.
      auto taken = local.try_with([](Slot& s) { return s.borrow_mut()->take(); });
      if (taken.is_ok() && taken.value_unchecked().is_some()) {
        vesh::Option<BoxWrite> sink = std::move(taken).value_unchecked();
        Result<void> r = sink->write_fmt(args);
        (void)local.try_with([&](Slot& s) { *s.borrow_mut() = std::move(sink); });
        return r;
      }
    }
    return global().write_fmt(args);
  }();
  if (VORN_UNLIKELY(result.is_err())) print_failed(label, result.error_unchecked());
}

vesh::Option<BoxWrite> set_slot(const thread::LocalKey<Slot>& local, vesh::Option<BoxWrite> sink) {
  if (sink.is_none() && !LOCAL_STREAMS.load(std::memory_order_relaxed)) return vesh::None;
  vesh::Option<BoxWrite> previous =
      local.with([&](Slot& s) { return std::exchange(*s.borrow_mut(), std::move(sink)); });
  if (previous.is_some()) (void)previous->flush();
  LOCAL_STREAMS.store(true, std::memory_order_relaxed);
  return previous;
}

}  // namespace

void _print(const vesh::fmt::Arguments& args) { print_to(args, LOCAL_STDOUT, &stdout, "stdout"); }
void _eprint(const vesh::fmt::Arguments& args) { print_to(args, LOCAL_STDERR, &stderr, "stderr"); }

vesh::Option<BoxWrite> set_print(vesh::Option<BoxWrite> sink) { return set_slot(LOCAL_STDOUT, std::move(sink)); }
vesh::Option<BoxWrite> set_panic(vesh::Option<BoxWrite> sink) { return set_slot(LOCAL_STDERR, std::move(sink)); }

// ---- shut-down ----

void stdout_::cleanup() {
  vesh::Option<const StdoutInstance&> made = STDOUT_CELL.value.get();
  if (made.is_none()) return;
  // Waiting could hang the exit behind a thread that is stuck while
  // printing; its text is given up instead.
  auto held = made->lock.try_lock();
  if (held.is_none()) return;
  auto w = (**held).borrow_mut();
  // From here on every write is at least as long as the buffer, so it goes
  // straight to the descriptor. The old writer flushes as it goes.
  LineWriter<StdoutRaw> old(std::move(*w));
  w->~LineWriter();
  new (&*w) LineWriter<StdoutRaw>(0, StdoutRaw());
}

}  // namespace nusk::io::stdio
