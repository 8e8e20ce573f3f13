// Thread-exit destructors through the C library, or through the fallback
// list where it cannot run them.

#include "nusk/sys/unix/thread_local_dtor.hpp"

#include "nusk/sys_common/thread_local_dtor.hpp"

// Weak: a C library older than 2.18 lacks it, and the address is then null.
extern "C" int __cxa_thread_atexit_impl(void (*dtor)(void*), void* object, void* dso_symbol)
    __attribute__((weak));
// This shared object's handle: the C library keeps the object loaded while
// destructors registered under it are pending.
extern "C" void* __dso_handle;

namespace nusk::sys::unix::thread_local_dtor {

void register_dtor(void* object, Dtor dtor) {
  if (__cxa_thread_atexit_impl != nullptr) {
    (void)__cxa_thread_atexit_impl(dtor, object, &__dso_handle);
    return;
  }
  sys_common::thread_local_dtor::register_dtor_fallback(object, dtor);
}

}  // namespace nusk::sys::unix::thread_local_dtor
