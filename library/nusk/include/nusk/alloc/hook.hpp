// The allocation-error hook: what runs when an allocation fails and the
// caller cannot report it, just before the process aborts.
//
//   void quiet(nusk::alloc::Layout) {}
//   nusk::alloc::set_alloc_error_hook(&quiet);          // failures now abort silently
//   auto previous = nusk::alloc::take_alloc_error_hook();  // &quiet; the default is back
//
// The hook is one process-wide atomic pointer; setting, taking and the read on
// failure are single atomic operations, safe from any thread.
#pragma once

#include "vesh/alloc/layout.hpp"
#include "vesh/config.hpp"

namespace nusk::alloc {

using AllocErrorHook = void (*)(vesh::alloc::Layout layout);

// Installs `hook`; the previous one is dropped.
VORN_EXPORT void set_alloc_error_hook(AllocErrorHook hook);
// Removes the installed hook and returns it, or `default_alloc_error_hook`
// when none was installed. The default is in force afterwards.
VORN_EXPORT AllocErrorHook take_alloc_error_hook();
// Writes "memory allocation of {size} bytes failed" (no newline) on
// descriptor 2, ignoring every error.
VORN_EXPORT void default_alloc_error_hook(vesh::alloc::Layout layout);

}  // namespace nusk::alloc
