// Everything of threads in one include: handles and ids, the calling
// thread's operations, spawning and joining, thread-local values.
//
//   #include "nusk/thread.hpp"
//   auto h = nusk::thread::spawn([] { return nusk::thread::current().id(); });
#pragma once

#include "nusk/thread/builder.hpp"
#include "nusk/thread/join_handle.hpp"
#include "nusk/thread/local.hpp"
#include "nusk/thread/thread.hpp"
