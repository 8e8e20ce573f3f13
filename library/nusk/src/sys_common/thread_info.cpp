// The per-thread information record.

#include "nusk/sys_common/thread_info.hpp"

#include <atomic>

#include "../thread/local_slot.hpp"
#include "nusk/thread/local.hpp"
#include "nusk/thread/local/fast.hpp"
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
    // The fences keep the change inside the marked span, as seen by a
    // signal handler on this thread (`peek`).
    std::atomic_signal_fence(std::memory_order_seq_cst);
    struct Release {
      vesh::isize* b;
      ~Release() {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        *b = 0;
      }
    } release{&borrows_};
    return f(value_);
  }

  // The record for a signal handler that interrupted this thread: null
  // while a change is in progress, since the record may then be half made.
  // Shared looks only read, so the record stays usable under them.
  const vesh::Option<ThreadInfo>* peek() const {
    const bool changing = borrows_ < 0;
    std::atomic_signal_fence(std::memory_order_acquire);
    return changing ? nullptr : &value_;
  }

 private:
  vesh::isize borrows_ = 0;
  vesh::Option<ThreadInfo> value_;
};

// Declared by hand rather than with VORN_THREAD_LOCAL, so that `peek_info`
// can reach the slot without the accessor's first-use set-up.
VORN_LIBRARY_TLS constinit thread_local ::nusk::thread::local::fast::Key<InfoCell> INFO_SLOT;

constinit const ::nusk::thread::LocalKey<InfoCell> THREAD_INFO{
    []() -> vesh::Option<InfoCell&> { return INFO_SLOT.get([] { return InfoCell(); }); }};

// The calling thread's record as it stands, or null: no record is made, no
// destructor registered, nothing allocated or locked.
const ThreadInfo* peek_info() {
  vesh::Option<InfoCell&> cell = INFO_SLOT.peek();
  if (cell.is_none()) return nullptr;
  const vesh::Option<ThreadInfo>* info = cell->peek();
  if (info == nullptr || info->is_none()) return nullptr;
  return &**info;
}

// `f(info)` with the calling thread's record, made for an unnamed thread
// when there is none yet; None once the record is destroyed.
template <class F>
auto with_info(F&& f) -> vesh::Option<std::invoke_result_t<F, const ThreadInfo&>> {
  using R = std::invoke_result_t<F, const ThreadInfo&>;
  return THREAD_INFO
      .try_with([&](InfoCell& c) -> R {
        if (c.borrow([](const vesh::Option<ThreadInfo>& v) { return v.is_none(); })) {
          // Made before the change starts: making it may itself look here.
          Thread thread{vesh::Option<pilv::String>()};
          c.borrow_mut([&](vesh::Option<ThreadInfo>& v) {
            v = vesh::Option<ThreadInfo>(ThreadInfo{vesh::None, std::move(thread)});
          });
        }
        // Only a shared look: a stack overflow in here must still find the
        // record readable for its report.
        return c.borrow([&](const vesh::Option<ThreadInfo>& v) -> R { return f(*v); });
      })
      .ok();
}

}  // namespace

vesh::Option<Thread> current_thread() {
  return with_info([](const ThreadInfo& info) { return info.thread.clone(); });
}

vesh::Option<Range> stack_guard() {
  return with_info([](const ThreadInfo& info) { return info.stack_guard; }).unwrap_or(vesh::None);
}

vesh::Option<Range> peek_stack_guard() {
  const ThreadInfo* info = peek_info();
  if (info == nullptr) return vesh::None;
  return info->stack_guard;
}

vesh::Option<vesh::str> peek_thread_name() {
  const ThreadInfo* info = peek_info();
  if (info == nullptr) return vesh::None;
  return info->thread.name();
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

void set_main_thread(vesh::Option<Range> stack_guard, pilv::String name) {
  THREAD_INFO.with([&](InfoCell& c) {
    if (c.borrow([](const vesh::Option<ThreadInfo>& v) { return v.is_none(); })) {
      // Made before the change starts: making it may itself look here.
      Thread thread{vesh::Option<pilv::String>(std::move(name))};
      c.borrow_mut([&](vesh::Option<ThreadInfo>& v) {
        v = vesh::Option<ThreadInfo>(ThreadInfo{stack_guard, std::move(thread)});
      });
      return;
    }
    // The name is set atomically in the shared handle, so a shared look is
    // enough; only the guard needs the change.
    if (!c.borrow([&](const vesh::Option<ThreadInfo>& v) {
          return ::nusk::thread::detail::name_unnamed(v->thread, std::move(name));
        }))
      vesh::panicking::panic("assertion failed: c.borrow().is_none()");
    c.borrow_mut([&](vesh::Option<ThreadInfo>& v) { v->stack_guard = stack_guard; });
  });
}

}  // namespace nusk::sys_common::thread_info
