// Closures to run at shut-down, after the program's `main`.
//
//   vesh::Result<void, vesh::Unit> r = nusk::sys_common::at_exit([] { flush_everything(); });
//   // Ok: it runs once during nusk::sys_common::cleanup(); Err: shut-down
//   // already closed the registry and the closure was dropped unrun
//
// Closures run in the order they were registered, each at most once, on the
// thread that shuts the process down. A closure may register more closures:
// they run in a later pass of the drain, up to ten passes in all (see
// at_exit_imp.hpp).
#pragma once

#include <type_traits>
#include <utility>

#include "nusk/sys_common/at_exit_imp.hpp"
#include "pilv/boxed/fn_once.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"

namespace nusk::sys_common {

template <class F>
  requires std::is_invocable_v<std::decay_t<F>&>
vesh::Result<void, vesh::Unit> at_exit(F&& f) {
  if (at_exit_imp::push(pilv::FnOnceBox::new_(std::forward<F>(f)))) return vesh::Ok();
  return vesh::Err(vesh::Unit{});
}

}  // namespace nusk::sys_common
