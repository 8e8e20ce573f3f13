// `Once`: runs a piece of initialisation exactly once per process, however
// many threads ask at the same time; every other caller waits until it has
// finished.
//
//   constinit nusk::sync::Once INIT;                 // a constant-initialised static
//   INIT.call_once([] { setup_tables(); });          // later calls return at once
//   INIT.is_completed();                             // true
//
//   INIT.call_once_force([](const nusk::sync::OnceState& s) {
//     if (s.poisoned()) repair();                    // an earlier run panicked
//     if (!try_setup()) s.poison();                  // end this run poisoned, without a panic
//   });
//
// An initialisation that panics poisons the `Once`: later `call_once` calls
// panic with "Once instance has previously been poisoned", while
// `call_once_force` runs its closure again (told so by `poisoned()`) and,
// when that returns normally, completes the `Once`.
//
// One atomic word holds the state and, while the initialisation runs, a
// list of the waiting threads whose nodes live on their own stacks: nothing
// is allocated and no lock is held. Once completed, a call costs one load.
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace nusk::sync {

namespace once {

inline constexpr vesh::usize INCOMPLETE = 0;
inline constexpr vesh::usize POISONED = 1;
inline constexpr vesh::usize RUNNING = 2;
inline constexpr vesh::usize COMPLETE = 3;
inline constexpr vesh::usize STATE_MASK = 3;

}  // namespace once

// What a forcing initialiser is told and may decide about its run.
class OnceState {
 public:
  // True when an earlier run panicked (or poisoned itself).
  bool poisoned() const { return poisoned_; }
  // Ends this run poisoned, without panicking: a later forcing call runs
  // again, a later plain call panics.
  void poison() const { set_state_on_drop_to_ = once::POISONED; }

  // "OnceState { poisoned: false, set_state_on_drop_to: 3 }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  friend class Once;
  explicit OnceState(bool poisoned) : poisoned_(poisoned), set_state_on_drop_to_(once::COMPLETE) {}

  bool poisoned_;
  mutable vesh::usize set_state_on_drop_to_;
};

class Once {
 public:
  constexpr Once() : state_and_queue_(once::INCOMPLETE) {}
  Once(const Once&) = delete;
  Once& operator=(const Once&) = delete;

  // Runs `f()` if no run has completed yet, or waits for the one running.
  // Panics with "Once instance has previously been poisoned" when an
  // earlier run panicked.
  template <class F>
  void call_once(F&& f) {
    if (VORN_LIKELY(is_completed())) return;
    vesh::Option<F&> slot(f);
    auto init = [&slot](const OnceState&) { slot.take().unwrap()(); };
    call_inner(false, Init::of(init));
  }

  // As `call_once`, also after a poisoned run: `f(state)` learns of it
  // through `state.poisoned()`.
  template <class F>
  void call_once_force(F&& f) {
    if (VORN_LIKELY(is_completed())) return;
    vesh::Option<F&> slot(f);
    auto init = [&slot](const OnceState& state) { slot.take().unwrap()(state); };
    call_inner(true, Init::of(init));
  }

  // True once a run has completed; what it wrote is then visible.
  bool is_completed() const { return state_and_queue_.load(std::memory_order_acquire) == once::COMPLETE; }

  // "Once { .. }", padded.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  // The initialiser, borrowed with its type erased, so that one routine
  // serves every call site.
  struct Init {
    void* data;
    void (*call)(void* data, const OnceState& state);

    template <class G>
    static Init of(G& g) {
      return Init{&g, [](void* d, const OnceState& s) { (*static_cast<G*>(d))(s); }};
    }
  };

  VORN_EXPORT VORN_COLD void call_inner(bool ignore_poisoning, Init init);

  std::atomic<vesh::usize> state_and_queue_;
};

}  // namespace nusk::sync
