// Compiler and platform configuration shared by every header of the library.
//
// This is the one place where g++ and clang++ differ for us: everything else
// uses the macros below. Every macro of the library starts with VORN_.
#pragma once

// GNU language modes (-std=gnu++20, which CMake picks for a target that
// asks for C++20) predefine the macros `unix` and `linux`, old spellings of
// __unix__ and __linux__; `unix` would rename the namespace nusk::sys::unix
// in every header that names it, so a program built in such a mode could
// not include the library. The library's headers take both names back.
#undef unix
#undef linux

// Symbols of the shared object are hidden unless marked with VORN_EXPORT.
#define VORN_EXPORT __attribute__((visibility("default")))
#define VORN_HIDDEN __attribute__((visibility("hidden")))

#define VORN_NOINLINE __attribute__((noinline))
#define VORN_COLD __attribute__((cold, noinline))
#define VORN_INLINE inline __attribute__((always_inline))
// Every call inside the function is inlined, as deep as it goes: for a hot
// loop over operations of a type the library does not know (a string's
// move assignment), which the optimiser would call out of line.
#define VORN_FLATTEN __attribute__((flatten))
#define VORN_LIKELY(x) __builtin_expect(!!(x), 1)
#define VORN_UNLIKELY(x) __builtin_expect(!!(x), 0)
// Whether the optimiser knows the value of x where the code has been
// inlined: lets a path that only pays off for known values be taken only
// then. False without optimisation, so both paths must do the same.
#define VORN_IS_CONSTANT(x) __builtin_constant_p(x)
// A function compiled for processors with AVX2 (32-byte vectors), in a
// library built for the x86-64 baseline: call it only when
// vesh::arch::simd_level() answers Avx2. Helpers it inlines carry it too.
#define VORN_TARGET_AVX2 __attribute__((target("avx2")))

// A parameter that the constructed object or the result goes on viewing:
// clang++ then reports a view that outlives the argument (a Slice variable
// made from a braced list). g++ has no such check.
#if defined(__clang__)
#define VORN_LIFETIMEBOUND [[clang::lifetimebound]]
#else
#define VORN_LIFETIMEBOUND
#endif

// The caller's source position, for use as a default argument: a default
// argument is evaluated where the call is written, so these name the caller.
// clang++ 14 has the builtins but no std::source_location; g++ 12 has
// std::source_location but no __builtin_COLUMN.
#if defined(__clang__)
#define VORN_CALLER_FILE __builtin_FILE()
#define VORN_CALLER_LINE __builtin_LINE()
#define VORN_CALLER_COLUMN __builtin_COLUMN()
#else
#include <source_location>
#define VORN_CALLER_FILE ::std::source_location::current().file_name()
#define VORN_CALLER_LINE ::std::source_location::current().line()
#define VORN_CALLER_COLUMN ::std::source_location::current().column()
#endif
