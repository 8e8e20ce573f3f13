// The start-up routine.

#include "nusk/rt.hpp"

#include <utility>

#include "nusk/panicking.hpp"
#include "nusk/sys/unix/args.hpp"
#include "nusk/sys/unix/init.hpp"
#include "nusk/sys/unix/stack_overflow.hpp"
#include "nusk/sys/unix/thread/guard.hpp"
#include "nusk/sys_common/cleanup.hpp"
#include "nusk/sys_common/thread_info.hpp"
#include "pilv/boxed/any_box.hpp"
#include "pilv/string.hpp"

namespace nusk::rt {

// Exit status of a program whose main panicked.
inline constexpr vesh::isize PANIC_EXIT_CODE = 101;

vesh::isize lang_start_internal(MainRef main, int argc, char** argv) {
  sys::unix::init();
  // The arguments were saved when the library was loaded.
  sys::unix::args::init(argc, argv);
  const vesh::Option<sys::unix::thread::guard::Range> guard = sys::unix::thread::guard::init();
  sys::unix::stack_overflow::imp::init();
  // Code before main may have made this thread's record already (C++ runs
  // static initialisers first); that handle is kept and named.
  sys_common::thread_info::set_main_thread(guard, pilv::String::from("main"));

  // The hook reported a panic when it was raised; here it only decides the
  // exit code.
  vesh::Result<vesh::i32, pilv::AnyBox> result = panicking::try_(main);
  sys_common::cleanup();
  if (result.is_ok()) return static_cast<vesh::isize>(std::move(result).unwrap());
  { pilv::AnyBox payload = std::move(result).unwrap_err(); }
  return PANIC_EXIT_CODE;
}

}  // namespace nusk::rt
