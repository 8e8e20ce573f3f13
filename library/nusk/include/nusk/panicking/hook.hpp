// The panic hook: the code that reports a panic before it unwinds.
//
//   nusk::panicking::set_hook([](const nusk::panic::PanicInfo& info) {
//     my_log(info.location().unwrap(), nusk::panicking::payload_as_str(info.payload()));
//   });
//   nusk::panicking::Hook previous = nusk::panicking::take_hook();   // back to the default
//   previous(info);                                                  // a hook is callable
//
// There is one hook per process. Panicking threads run it under a shared
// lock, so it may be called from several threads at once and is never
// destroyed while it runs; `set_hook` and `take_hook` wait for the running
// ones and destroy the replaced hook only after the lock is released.
// Neither may be called from a panicking thread (a destructor during
// unwinding): that panics with "cannot modify the panic hook from a
// panicking thread".
//
// The default hook writes "thread '{name}' panicked at '{message}',
// {file}:{line}:{column}\n" to descriptor 2, then, on the first panic of the
// process and without VORN_BACKTRACE, a note that points at the variable.
#pragma once

#include <type_traits>
#include <utility>

#include "pilv/boxed.hpp"
#include "vesh/any.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/panic_info.hpp"
#include "vesh/str.hpp"

namespace nusk::panicking {

// The operations of a boxed hook: call it, and destroy it with its storage.
struct HookTable {
  void (*call)(const void* hook, const vesh::panic::PanicInfo& info);
  void (*drop)(void* hook);
};

// An owned hook: a callable taking a borrowed `PanicInfo`, type-erased.
// It is called from whichever thread panics, so it must be safe to share.
class Hook {
 public:
  template <class F>
    requires std::is_invocable_v<const std::decay_t<F>&, const vesh::panic::PanicInfo&>
  static Hook new_(F&& f) {
    using Stored = std::decay_t<F>;
    static constexpr HookTable table{
        [](const void* hook, const vesh::panic::PanicInfo& info) { (*static_cast<const Stored*>(hook))(info); },
        [](void* hook) { pilv::Box<Stored> owned = pilv::Box<Stored>::from_raw(static_cast<Stored*>(hook)); },
    };
    return Hook(pilv::Box<Stored>::into_raw(pilv::Box<Stored>(std::forward<F>(f))), &table);
  }

  Hook(Hook&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), table_(std::exchange(other.table_, nullptr)) {}
  Hook& operator=(Hook&& other) {
    if (this != &other) {
      Hook old(std::move(*this));
      data_ = std::exchange(other.data_, nullptr);
      table_ = std::exchange(other.table_, nullptr);
    }
    return *this;
  }
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;
  // Never throws: a panic escaping the hook's own destructor ends the
  // process.
  ~Hook() {
    if (table_ != nullptr) table_->drop(std::exchange(data_, nullptr));
  }

  void operator()(const vesh::panic::PanicInfo& info) const { table_->call(data_, info); }

  // Raw parts, for the process-wide slot.
  static Hook from_raw(void* data, const HookTable* table) { return Hook(data, table); }
  void* data() const { return data_; }
  const HookTable* table() const { return table_; }
  // Gives up ownership; the caller hands its pieces back to `from_raw`.
  void release() {
    data_ = nullptr;
    table_ = nullptr;
  }

 private:
  Hook(void* data, const HookTable* table) : data_(data), table_(table) {}

  void* data_;
  const HookTable* table_;
};

// Replaces the process's hook; the old one is destroyed.
VORN_EXPORT void set_hook(Hook hook);

template <class F>
  requires(!std::is_same_v<std::decay_t<F>, Hook> &&
           std::is_invocable_v<const std::decay_t<F>&, const vesh::panic::PanicInfo&>)
void set_hook(F&& f) {
  set_hook(Hook::new_(std::forward<F>(f)));
}

// Removes the process's hook and returns it: the custom one, or a hook that
// runs `default_hook` when none was set. Later panics use the default hook.
[[nodiscard]] VORN_EXPORT Hook take_hook();

// The report of a panic (see above). Output errors are ignored.
VORN_EXPORT void default_hook(const vesh::panic::PanicInfo& info);

// The text of a panic payload: a `vesh::str` or a `pilv::String`; None for
// any other type.
VORN_EXPORT vesh::Option<vesh::str> payload_as_str(vesh::any::AnyRef payload);

}  // namespace nusk::panicking
