// The exception object of a panic and its life: raised by
// __vorn_start_panic, ended by __vorn_panic_cleanup in the catching frame or,
// when foreign code deletes it, by exception_cleanup.

#include "panic_runtime/exception.hpp"

#include <cstddef>
#include <new>

#include "fatal.hpp"

namespace {

using vesh::usize;

// libstdc++ takes the bytes in front of any exception it holds (in a
// catch (...), or where a panic meets a noexcept function) as its own
// header, and std::terminate's handler reads the thrown type from there. So
// the object starts with as many zero bytes as that header has in front of
// the unwinder's part (its reference-counted form, the larger one: 96
// bytes), and the C++ runtime sees "no type" instead of following whatever
// the heap block below held.
inline constexpr usize CXX_HEADER_SIZE = 96;

// From `exception_class` on, the unwinder sees the fields as its own
// exception header, and the address of that field is the exception pointer
// it hands around; the payload behind it is ours.
struct Exception {
  unsigned char cxx_header[CXX_HEADER_SIZE];
  vesh::u64 exception_class;
  void (*cleanup)(_Unwind_Reason_Code, _Unwind_Exception*);
  // As many as any unwinder's header reserves; unused ones stay zero.
  usize private_[6];
  vesh::any::RawBox payload;
};

inline constexpr usize UNWIND_OFFSET = offsetof(Exception, exception_class);
// The unwinder's header is declared with the largest alignment, and the
// unwinder may store to it accordingly.
inline constexpr usize EXCEPTION_ALIGN = alignof(_Unwind_Exception);

static_assert(offsetof(_Unwind_Exception, exception_class) + UNWIND_OFFSET == offsetof(Exception, exception_class));
static_assert(offsetof(_Unwind_Exception, exception_cleanup) + UNWIND_OFFSET == offsetof(Exception, cleanup));
static_assert(UNWIND_OFFSET + sizeof(_Unwind_Exception) <= offsetof(Exception, payload));
static_assert(UNWIND_OFFSET % EXCEPTION_ALIGN == 0);

_Unwind_Exception* header(Exception* e) { return reinterpret_cast<_Unwind_Exception*>(&e->exception_class); }
Exception* object(_Unwind_Exception* e) {
  return reinterpret_cast<Exception*>(reinterpret_cast<unsigned char*>(e) - UNWIND_OFFSET);
}

void free_exception(Exception* e) { panic_runtime::detail::dealloc(e, sizeof(Exception), EXCEPTION_ALIGN); }

}  // namespace

extern "C" {

vesh::u32 __vorn_start_panic(vesh::panic::BoxMeUp* payload) {
  vesh::any::RawBox box = payload->take_box();
  void* block = panic_runtime::detail::alloc(sizeof(Exception), EXCEPTION_ALIGN);
  if (block == nullptr) panic_runtime::detail::handle_alloc_error(sizeof(Exception), EXCEPTION_ALIGN);
  Exception* e = new (block) Exception{{}, panic_runtime::EXCEPTION_CLASS, &exception_cleanup, {}, box};
  return static_cast<vesh::u32>(_Unwind_RaiseException(header(e)));
}

vesh::any::RawBox __vorn_panic_cleanup(_Unwind_Exception* exception) {
  if (exception->exception_class != panic_runtime::EXCEPTION_CLASS) {
    _Unwind_DeleteException(exception);
    __vorn_foreign_exception();
  }
  Exception* e = object(exception);
  vesh::any::RawBox payload = e->payload;
  free_exception(e);
  return payload;
}

void exception_cleanup(_Unwind_Reason_Code, _Unwind_Exception* exception) {
  Exception* e = object(exception);
  vesh::any::RawBox payload = e->payload;
  payload.vtable->drop_in_place(payload.data);
  if (payload.vtable->size != 0)
    panic_runtime::detail::dealloc(payload.data, payload.vtable->size, payload.vtable->align);
  free_exception(e);
  __vorn_drop_panic();
}

void __vorn_drop_panic() { panic_runtime::detail::fatal_runtime_error("Vorn panics must be rethrown"); }

void __vorn_foreign_exception() { panic_runtime::detail::fatal_runtime_error("Vorn cannot catch foreign exceptions"); }

}  // extern "C"
