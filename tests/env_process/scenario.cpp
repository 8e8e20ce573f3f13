// A program with a plain main, linked to the library, that prints its
// arguments and one variable through the library.
//
// Usage: env_process_scenario MODE [ARGS...]
//   print  the arguments after the program's name as a static initialiser
//          and then main see them, and NUSK_GREETING as text
//   raw    the same arguments as platform strings, and NUSK_RAW as text
//          (NotUnicode when it is not UTF-8) and as bytes
//   text   the arguments as text; one that is not UTF-8 panics, which is
//          caught here and ends the program with exit code 3
//   start  main runs under nusk::rt::start without passing argc and argv;
//          the arguments inside it, and how many are left after it
#include "nusk/env.hpp"
#include "nusk/io/stdio.hpp"
#include "nusk/panic.hpp"
#include "nusk/rt/main.hpp"
#include "pilv/vec.hpp"
#include "vesh/fmt/format_string.hpp"

using namespace vesh::literals;

namespace {

// The arguments after the program's name, whose path differs from build
// to build.
pilv::Vec<nusk::ffi::OsString> after_name() {
  nusk::env::ArgsOs all = nusk::env::args_os();
  (void)all.next();
  pilv::Vec<nusk::ffi::OsString> rest;
  for (const nusk::ffi::OsString& a : all) rest.push(a.clone());
  return rest;
}

// Code that runs before main sees them too.
const pilv::Vec<nusk::ffi::OsString> EARLY = after_name();

}  // namespace

int main() {
  pilv::Vec<nusk::ffi::OsString> rest = after_name();
  vesh::str mode = rest.is_empty() ? vesh::str("") : rest[0].as_os_str().to_str().unwrap_or("");
  if (mode == "print") {
    nusk::println("before main: {:?}"_f, EARLY);
    nusk::println("main: {:?}"_f, rest);
    nusk::println("greeting: {:?}"_f, nusk::env::var("NUSK_GREETING"));
    return 0;
  }
  if (mode == "raw") {
    nusk::println("main: {:?}"_f, rest);
    nusk::println("var: {:?}"_f, nusk::env::var("NUSK_RAW"));
    nusk::println("var_os: {:?}"_f, nusk::env::var_os("NUSK_RAW"));
    return 0;
  }
  if (mode == "text") {
    auto r = nusk::panic::catch_unwind([] {
      for (const pilv::String& a : nusk::env::args()) nusk::println("{:?}"_f, a);
    });
    return r.is_ok() ? 0 : 3;
  }
  if (mode == "start") {
    int code = nusk::rt::start([] { nusk::println("inside: {:?}"_f, after_name()); });
    nusk::println("after: {} arguments"_f, nusk::env::args_os().len());
    return code;
  }
  return 2;
}
