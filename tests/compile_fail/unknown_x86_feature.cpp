// expect: not_an_x86_feature_name
// A misspelt feature name written as a literal is an error at the call.
#include "nusk/arch/is_x86_feature_detected.hpp"

int main() { return nusk::arch::is_x86_feature_detected("avx3") ? 1 : 0; }
