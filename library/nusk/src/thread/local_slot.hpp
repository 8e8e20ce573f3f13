// The native thread-local slots of the library's own thread-local values.
//
//   VORN_THREAD_LOCAL_WITH(VORN_LIBRARY_TLS, usize, LOCAL_PANIC_COUNT, 0);
//
// The shared object is loaded with the program, so its slots can live in the
// static TLS block: a read is one instruction relative to the thread pointer,
// with no call into the dynamic loader, which may allocate and must not be
// entered from the panic path or a signal handler.
#pragma once

#include "nusk/thread/local.hpp"

#define VORN_LIBRARY_TLS [[gnu::tls_model("initial-exec")]]
