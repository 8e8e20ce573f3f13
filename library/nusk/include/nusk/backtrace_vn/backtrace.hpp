// Walking the calling thread's stack with the platform unwinder.
//
//   nusk::backtrace_vn::trace_unsynchronized([&](const Frame& frame) {
//     record(frame.ip());
//     return true;   // false stops the walk
//   });
//
// Frames come innermost first. The frame handed to the callback is live:
// it reads the unwinder's context and is valid only during the call;
// `clone()` makes a detached copy of its three addresses that outlives the
// walk. The walk is not synchronised: the library walks and resolves under
// the backtrace lock (nusk/sys_common/backtrace.hpp). A callback that
// panics ends the process ("cannot panic during the backtrace function"):
// the unwinder's own frames cannot be unwound through safely.
#pragma once

#include <type_traits>

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"

struct _Unwind_Context;

namespace nusk::backtrace_vn {

class Frame {
 public:
  // A detached frame of the three addresses.
  Frame(void* ip, void* sp, void* symbol_address) : ctx_(nullptr), ip_(ip), sp_(sp), symbol_address_(symbol_address) {}
  // The frame the unwinder is at.
  explicit Frame(_Unwind_Context* ctx) : ctx_(ctx), ip_(nullptr), sp_(nullptr), symbol_address_(nullptr) {}

  // The return address (for the innermost frame, where execution is).
  VORN_EXPORT void* ip() const;
  // The canonical frame address.
  VORN_EXPORT void* sp() const;
  // The start of the function holding `ip`, or null when unknown.
  VORN_EXPORT void* symbol_address() const;
  // A copy that stays valid after the walk.
  Frame clone() const { return Frame(ip(), sp(), symbol_address()); }

  // "Frame { ip: 0x..., symbol_address: 0x... }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  _Unwind_Context* ctx_;
  void* ip_;
  void* sp_;
  void* symbol_address_;
};

namespace detail {
VORN_EXPORT void trace_erased(void* data, bool (*each)(void* data, const Frame& frame));
}  // namespace detail

// Calls `callback(const Frame&) -> bool` for each frame, innermost first,
// while it answers true.
template <class F>
  requires std::is_invocable_r_v<bool, F&, const Frame&>
void trace_unsynchronized(F&& callback) {
  detail::trace_erased(static_cast<void*>(&callback), [](void* data, const Frame& frame) -> bool {
    return (*static_cast<std::remove_reference_t<F>*>(data))(frame);
  });
}

}  // namespace nusk::backtrace_vn
