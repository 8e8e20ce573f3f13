// The per-thread information record.

#include "nusk/sys_common/thread_info.hpp"

#include "../thread/local_slot.hpp"
#include "nusk/thread/local.hpp"
#include "vesh/panicking.hpp"

namespace nusk::sys_common::thread_info {

namespace {

using ::nusk::thread::Thread;

struct ThreadInfo {
  vesh::Option<Range> stack_guard;
  Thread thread;
};

// The record with run-time borrow tracking: code reached while the record is
// being filled (a panic report, say) must not see it half-made.
class InfoCell {
 public:
  // A shared look; panics with "already mutably borrowed" while it is being
  // changed.
  template <class F>
  decltype(auto) borrow(F&& f) {
    if (VORN_UNLIKELY(borrows_ < 0)) vesh::panicking::panic("already mutably borrowed");
    ++borrows_;
    struct Release {
      vesh::isize* b;
      ~Release() { --*b; }
    } release{&borrows_};
    return f(static_cast<const vesh::Option<ThreadInfo>&>(value_));
  }
  // A change; panics with "already borrowed" while any other look is open.
  template <class F>
  decltype(auto) borrow_mut(F&& f) {
    if (VORN_UNLIKELY(borrows_ != 0)) vesh::panicking::panic("already borrowed");
    borrows_ = -1;
    struct Release {
      vesh::isize* b;
      ~Release() { *b = 0; }
    } release{&borrows_};
    return f(value_);
  }

 private:
  vesh::isize borrows_ = 0;
  vesh::Option<ThreadInfo> value_;
};

VORN_THREAD_LOCAL_WITH(VORN_LIBRARY_TLS, InfoCell, THREAD_INFO, InfoCell());

// `f(info)` with the calling thread's record, made for an unnamed thread
// when there is none yet; None once the record is destroyed.
template <class F>
auto with_info(F&& f) -> vesh::Option<std::invoke_result_t<F, ThreadInfo&>> {
  using R = std::invoke_result_t<F, ThreadInfo&>;
  return THREAD_INFO
      .try_with([&](InfoCell& c) -> R {
        if (c.borrow([](const vesh::Option<ThreadInfo>& v) { return v.is_none(); })) {
          // Made before the change starts: making it may itself look here.
          Thread thread{vesh::Option<pilv::String>()};
          c.borrow_mut([&](vesh::Option<ThreadInfo>& v) {
            v = vesh::Option<ThreadInfo>(ThreadInfo{vesh::None, std::move(thread)});
          });
        }
        return c.borrow_mut([&](vesh::Option<ThreadInfo>& v) -> R { return f(*v); });
      })
      .ok();
}

}  // namespace

vesh::Option<Thread> current_thread() {
  return with_info([](ThreadInfo& info) { return info.thread.clone(); });
}

vesh::Option<Range> stack_guard() {
  return with_info([](ThreadInfo& info) { return info.stack_guard; }).unwrap_or(vesh::None);
}

void set(vesh::Option<Range> stack_guard, Thread thread) {
  THREAD_INFO.with([&](InfoCell& c) {
    if (!c.borrow([](const vesh::Option<ThreadInfo>& v) { return v.is_none(); }))
      vesh::panicking::panic("assertion failed: c.borrow().is_none()");
    c.borrow_mut([&](vesh::Option<ThreadInfo>& v) {
      v = vesh::Option<ThreadInfo>(ThreadInfo{stack_guard, std::move(thread)});
    });
  });
}

}  // namespace nusk::sys_common::thread_info
