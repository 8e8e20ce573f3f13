// The message of the panic that `f` raises, caught in this process (no
// death-test fork), with the panic hook quiet meanwhile; "" when f returns.
//
//   EXPECT_EQ(test_support::panic_message([] { x.sub(y); }), "assertion failed: noborrow");
#pragma once

#include <string>
#include <utility>

#include "nusk/panic.hpp"

namespace test_support {

template <class F>
std::string panic_message(F&& f) {
  nusk::panicking::Hook previous = nusk::panic::take_hook();
  nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {});
  auto caught = nusk::panic::catch_unwind([&] {
    f();
    return 0;
  });
  nusk::panic::set_hook(std::move(previous));
  if (caught.is_ok()) return "";
  pilv::AnyBox payload = std::move(caught).unwrap_err();
  vesh::Option<vesh::str> text = nusk::panic::payload_as_str(payload.as_ref());
  return text.is_some() ? std::string(text->data(), text->len()) : "<not text>";
}

}  // namespace test_support
