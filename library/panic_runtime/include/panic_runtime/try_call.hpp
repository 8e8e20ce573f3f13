// The catching frame: runs a function and stops every exception that
// unwinds out of it.
//
//   _Unwind_Exception* exception;
//   if (panic_runtime::try_call(&run, &data, &exception)) {
//     vesh::any::RawBox payload = __vorn_panic_cleanup(exception);  // or abort if foreign
//   }
//
//   vesh::Result<int, _Unwind_Exception*> r = panic_runtime::catch_exception([&] { return work(); });
//
// The frame is written in assembly so that its personality is
// `vorn_eh_personality` and its one call-site record catches: C++ code
// cannot express a frame that catches a foreign exception without handing it
// to the C++ runtime. Frames in between run their cleanups (C++ destructors
// too) on the way. What to do with the exception (take the payload, count the
// panic down) is the caller's business.
#pragma once

#include <type_traits>
#include <unwind.h>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/result.hpp"

// Calls `f(data)`. Returns 0 when it returns; returns 1 when an exception
// unwound out of it, with the exception's address in `*exception`.
extern "C" VORN_EXPORT int __vorn_try(void (*f)(void*), void* data, _Unwind_Exception** exception);

namespace panic_runtime {

// True when an exception landed (then `*exception` holds it), false when
// `f` returned.
inline bool try_call(void (*f)(void*), void* data, _Unwind_Exception** exception) {
  return __vorn_try(f, data, exception) != 0;
}

// Runs `f()`: Ok with its result, or Err with the exception that unwound out
// of it.
template <class F>
auto catch_exception(F&& f) -> vesh::Result<std::invoke_result_t<F&>, _Unwind_Exception*> {
  using R = std::invoke_result_t<F&>;
  static_assert(!std::is_reference_v<R>, "return a pointer instead of a reference");
  struct Data {
    std::remove_reference_t<F>* f;
    std::conditional_t<std::is_void_v<R>, vesh::Unit, vesh::Option<R>> out;
  };
  Data data{&f, {}};
  auto call = [](void* p) {
    Data* d = static_cast<Data*>(p);
    if constexpr (std::is_void_v<R>)
      (*d->f)();
    else
      d->out = vesh::Option<R>((*d->f)());
  };
  _Unwind_Exception* exception = nullptr;
  if (try_call(call, &data, &exception)) return vesh::Err(exception);
  if constexpr (std::is_void_v<R>)
    return vesh::Ok();
  else
    return vesh::Ok(std::move(data.out).unwrap());
}

}  // namespace panic_runtime
