// The stack walk over _Unwind_Backtrace.

#include "nusk/backtrace_vn/backtrace.hpp"

#include <unwind.h>

#include "vesh/fmt/builders.hpp"
#include "vesh/panicking.hpp"

namespace nusk::backtrace_vn {

void* Frame::ip() const {
  if (ctx_ == nullptr) return ip_;
  return reinterpret_cast<void*>(_Unwind_GetIP(ctx_));
}

void* Frame::sp() const {
  if (ctx_ == nullptr) return sp_;
  return reinterpret_cast<void*>(_Unwind_GetCFA(ctx_));
}

void* Frame::symbol_address() const {
  if (ctx_ == nullptr) return symbol_address_;
  return _Unwind_FindEnclosingFunction(ip());
}

vesh::fmt::Result Frame::debug(vesh::fmt::Formatter& f) const {
  const void* ip_value = ip();
  const void* symbol = symbol_address();
  return f.debug_struct("Frame")
      .field("ip", vesh::fmt::argument<vesh::fmt::Pointer>(ip_value))
      .field("symbol_address", vesh::fmt::argument<vesh::fmt::Pointer>(symbol))
      .finish();
}

namespace {

struct Walk {
  void* data;
  bool (*each)(void* data, const Frame& frame);
};

// Disarmed when the callback returns. If the callback panics instead, its
// destructor runs while the panic unwinds and raises a second panic, which
// ends the process: the unwinder's frames must not be unwound through.
struct Bomb {
  bool enabled = true;
  ~Bomb() {
    if (enabled) vesh::panicking::panic("cannot panic during the backtrace function");
  }
};

_Unwind_Reason_Code trampoline(_Unwind_Context* ctx, void* arg) {
  Walk* walk = static_cast<Walk*>(arg);
  Bomb bomb;
  const bool go_on = walk->each(walk->data, Frame(ctx));
  bomb.enabled = false;
  // 9 stops the walk, as _URC_FAILURE does where the unwinder names it.
  return go_on ? _URC_NO_REASON : static_cast<_Unwind_Reason_Code>(9);
}

}  // namespace

void detail::trace_erased(void* data, bool (*each)(void* data, const Frame& frame)) {
  Walk walk{data, each};
  _Unwind_Backtrace(&trampoline, &walk);
}

}  // namespace nusk::backtrace_vn
