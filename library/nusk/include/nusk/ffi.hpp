// Platform strings and C strings: `OsStr`, `OsString`, `CStr`, `CString`
// and their errors.
//
//   #include "nusk/ffi.hpp"
//   nusk::ffi::CString name = VORN_TRY(nusk::ffi::CString::new_("tmp"));
#pragma once

#include "nusk/ffi/c_str.hpp"
#include "nusk/ffi/c_string.hpp"
#include "nusk/ffi/from_bytes_with_nul_error.hpp"
#include "nusk/ffi/from_vec_with_nul_error.hpp"
#include "nusk/ffi/into_string_error.hpp"
#include "nusk/ffi/nul_error.hpp"
#include "nusk/ffi/os_str.hpp"
#include "nusk/ffi/os_string.hpp"
