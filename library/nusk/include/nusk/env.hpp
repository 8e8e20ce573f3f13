// The process's context: its arguments, its environment variables, its
// directories and the path of the running program.
//
//   #include "nusk/env.hpp"
//   for (const nusk::String& a : nusk::env::args()) ...
//   nusk::String user = nusk::env::var("USER").unwrap_or(nusk::String::from("nobody"));
//   nusk::path::PathBuf scratch = nusk::env::temp_dir().join("work");
//   nusk::path::PathBuf here = VORN_TRY(nusk::env::current_dir());
#pragma once

#include "nusk/env/args.hpp"
#include "nusk/env/dirs.hpp"
#include "nusk/env/paths.hpp"
#include "nusk/env/var_error.hpp"
#include "nusk/env/vars.hpp"
