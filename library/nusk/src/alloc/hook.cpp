// The allocation-error hook and `vorn_oom`, the end of every allocation
// failure that cannot be reported as a value.

#include "nusk/alloc/hook.hpp"

#include <atomic>

#include "nusk/process/abort.hpp"
#include "nusk/sys_common/util.hpp"
#include "pilv/alloc/global.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"

namespace nusk::alloc {

namespace {

// Null means the default hook: a static zero needs no initialisation order.
std::atomic<AllocErrorHook> HOOK{nullptr};

}  // namespace

void set_alloc_error_hook(AllocErrorHook hook) { HOOK.exchange(hook, std::memory_order_seq_cst); }

AllocErrorHook take_alloc_error_hook() {
  AllocErrorHook hook = HOOK.exchange(nullptr, std::memory_order_seq_cst);
  return hook != nullptr ? hook : &default_alloc_error_hook;
}

void default_alloc_error_hook(vesh::alloc::Layout layout) {
  vesh::usize size = layout.size();
  const vesh::str pieces[] = {"memory allocation of ", " bytes failed"};
  const vesh::fmt::ArgumentV1 args[] = {vesh::fmt::argument<vesh::fmt::Display>(size)};
  sys_common::util::dumb_print(vesh::fmt::Arguments(pieces, args));
}

}  // namespace nusk::alloc

extern "C" void vorn_oom(vesh::alloc::Layout layout) {
  nusk::alloc::AllocErrorHook hook = nusk::alloc::HOOK.load(std::memory_order_seq_cst);
  if (hook == nullptr) hook = &nusk::alloc::default_alloc_error_hook;
  hook(layout);
  // Whatever the hook did, allocation failure never unwinds.
  nusk::process::abort();
}
