// Makes a panic in a death test's child end that process as an uncaught
// panic ends a program: the report, then SIGABRT.
//
// GoogleTest runs a death test's statement inside `catch (...)`, and the
// C++ runtime's catch-all also stops foreign exceptions, so without this the
// panic would unwind into GoogleTest and count as "threw an exception".
// Outside death tests the default hook runs unchanged.
#include <gtest/gtest.h>

#include "nusk/panicking/hook.hpp"
#include "nusk/process/abort.hpp"

namespace {

const bool installed = [] {
  nusk::panicking::set_hook([](const vesh::panic::PanicInfo& info) {
    nusk::panicking::default_hook(info);
    if (testing::internal::InDeathTestChild()) nusk::process::abort();
  });
  return true;
}();

}  // namespace
