// The process's panic hook: its slot and lock, replacing it, and the
// default report.

#include "nusk/panicking/hook.hpp"

#include "nusk/io/stdio.hpp"

#include <atomic>

#include "hook_slot.hpp"
#include "nusk/panicking/panic_count.hpp"
#include "nusk/sys/unix/rwlock.hpp"
#include "nusk/sys_common/backtrace.hpp"
#include "nusk/sys_common/backtrace/printer.hpp"
#include "nusk/sys_common/thread_info.hpp"
#include "nusk/sys_common/util.hpp"
#include "nusk/thread/thread.hpp"
#include "pilv/string.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/panicking.hpp"

namespace nusk::panicking {

using namespace vesh::literals;

namespace {

// Panicking threads hold the shared side while their hook runs, so a hook
// is never replaced (and destroyed) under a running report.
constinit sys::unix::rwlock::RWLock HOOK_LOCK;

// The hook's raw parts; a null table is the default hook. Read under
// either side of HOOK_LOCK, written under the exclusive side only.
struct Slot {
  void* data;
  const HookTable* table;
};
constinit Slot HOOK{nullptr, nullptr};

// Cleared by the first report that considers the backtrace note.
constinit std::atomic<bool> FIRST_PANIC{true};

// The exclusive side, entered only by a thread that is not panicking: a
// panicking thread could be inside its own hook, holding the shared side.
Slot swap_slot(Slot next) {
  if (VORN_UNLIKELY(!panic_count::is_zero()))
    vesh::panicking::panic("cannot modify the panic hook from a panicking thread");
  HOOK_LOCK.write();
  Slot old = HOOK;
  HOOK = next;
  HOOK_LOCK.write_unlock();
  return old;
}

}  // namespace

void hook_slot::run(vesh::panic::PanicInfo& info, vesh::panic::BoxMeUp payload) {
  HOOK_LOCK.read();
  info.set_payload(payload.get());
  if (HOOK.table == nullptr)
    default_hook(info);
  else
    HOOK.table->call(HOOK.data, info);
  HOOK_LOCK.read_unlock();
}

void set_hook(Hook hook) {
  Slot old = swap_slot(Slot{hook.data(), hook.table()});
  hook.release();
  // Destroyed outside the lock: its destructor may panic or set a hook.
  Hook dropped = Hook::from_raw(old.data, old.table);
}

Hook take_hook() {
  Slot old = swap_slot(Slot{nullptr, nullptr});
  if (old.table != nullptr) return Hook::from_raw(old.data, old.table);
  return Hook::new_([](const vesh::panic::PanicInfo& info) { default_hook(info); });
}

vesh::Option<vesh::str> payload_as_str(vesh::any::AnyRef payload) {
  if (const vesh::str* s = payload.downcast<vesh::str>()) return *s;
  if (const pilv::String* s = payload.downcast<pilv::String>()) return s->as_str();
  return vesh::None;
}

void default_hook(const vesh::panic::PanicInfo& info) {
  using sys_common::backtrace::PrintFmt;
  using sys_common::backtrace::VornBacktrace;
  // A panic during unwinding is about to abort the process: give the full
  // picture whatever the environment says.
  const VornBacktrace backtrace =
      panic_count::get() >= 2 ? VornBacktrace::Print(PrintFmt::Full) : sys_common::backtrace::vorn_backtrace_env();
  const vesh::panic::Location& location = info.location().unwrap();
  const vesh::str message = payload_as_str(info.payload()).unwrap_or("Box<Any>");
  // None while the thread's local data is being destroyed.
  vesh::Option<thread::Thread> current = sys_common::thread_info::current_thread();
  vesh::str name = "<unnamed>";
  if (current.is_some()) name = current->name().unwrap_or("<unnamed>");

  // A thread that captures its panic output gets the report; otherwise it
  // goes straight to descriptor 2, bypassing the locked standard error
  // handle, whose lock this very thread may hold. Write errors are dropped.
  vesh::Option<io::BoxWrite> capture = io::stdio::set_panic(vesh::None);
  auto emit = [&capture](const vesh::fmt::Arguments& args) {
    if (capture.is_some())
      (void)capture->write_fmt(args);
    else
      sys_common::util::dumb_print(args);
  };
  emit(vesh::fmt::format_args("thread '{}' panicked at '{}', {}\n"_f, name, message, location));

  switch (backtrace.kind()) {
    case VornBacktrace::Kind::Print:
      // A panic raised while this thread prints a backtrace (its capture
      // sink panicked) would wait for itself on the lock: its report
      // goes without one.
      if (!sys_common::backtrace::lock_held_by_current_thread()) {
        sys_common::backtrace::LockGuard guard;
        emit(vesh::fmt::format_args("{}"_f, sys_common::backtrace::DisplayBacktrace{backtrace.format()}));
      }
      break;
    case VornBacktrace::Kind::Disabled:
      break;
    case VornBacktrace::Kind::RuntimeDisabled:
      if (FIRST_PANIC.exchange(false, std::memory_order_relaxed))
        emit(vesh::fmt::format_args("note: run with `VORN_BACKTRACE=1` environment variable to display a backtrace\n"_f));
      break;
  }
  // Whatever the sink was replaced by meanwhile is dropped.
  if (capture.is_some()) (void)io::stdio::set_panic(std::move(capture));
}

}  // namespace nusk::panicking
