// A program that does nothing under the library's start-up frame.
#include "nusk/rt/main.hpp"

int main(int argc, char** argv) { return nusk::rt::start(argc, argv, [] {}); }
