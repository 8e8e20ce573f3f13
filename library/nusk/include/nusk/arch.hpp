// The processor module `nusk::arch`: which x86 extensions this processor,
// with this operating system, supports.
//
//   if (nusk::arch::is_x86_feature_detected("avx2")) { ... }
//   for (nusk::arch::x86::Feature f : nusk::arch::x86::features())
//     nusk::println("{}: {}"_f, nusk::arch::x86::to_str(f), nusk::arch::x86::test(f));
#pragma once

#include "nusk/arch/is_x86_feature_detected.hpp"
#include "nusk/arch/x86/cache.hpp"
#include "nusk/arch/x86/feature.hpp"
