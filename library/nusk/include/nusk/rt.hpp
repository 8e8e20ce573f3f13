// The start-up routine: the frame around a program's `main`.
//
// Programs reach it through `nusk::rt::start` (nusk/rt/main.hpp); the
// routine itself takes the program's main as a borrowed callable:
//
//   auto body = []() -> nusk::i32 { return 0; };
//   return static_cast<int>(nusk::rt::lang_start_internal(body, argc, argv));
//
// In order it prepares the process (closed standard descriptors reopened on
// /dev/null, SIGPIPE ignored), installs the stack-overflow report, names the
// calling thread "main" (keeping the handle that code run before main may
// already have made for it), runs `main` under a panic guard, runs the shut-down
// sequence, and answers the exit code: what `main` returned, or 101 when it
// panicked (the hook has reported the panic by then). A panic before the
// guard exists, or one out of the shut-down after a normal return, finds no
// frame to catch it and ends the process as a fatal runtime error.
#pragma once

#include <type_traits>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::rt {

// A borrowed callable without arguments that returns the exit code.
class MainRef {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cv_t<F>, MainRef> && std::is_invocable_r_v<vesh::i32, F&>)
  MainRef(F& f)
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* object) -> vesh::i32 { return (*static_cast<F*>(object))(); }) {}

  vesh::i32 operator()() const { return call_(object_); }

 private:
  void* object_;
  vesh::i32 (*call_)(void*);
};

// Runs `main` in the process frame; see above. `argc` and `argv` are the C
// main's, passed on for the platform's sake; they may be 0 and null, since
// the library captures the argument vector when it is loaded.
VORN_EXPORT vesh::isize lang_start_internal(MainRef main, int argc, char** argv);

}  // namespace nusk::rt
