// nusk-demangle: rewrites the mangled names in text into readable ones, as
// c++filt does for C++ names.
//
//   nusk-demangle < backtrace.txt          // Vorn names (legacy and version 0)
//   nusk-demangle -C < log.txt             // C++ names as well
//   nusk-demangle --no-hash _ZN3foo17h05af221e174051e9E    // foo
//
// With names as arguments each is written on a line of its own; otherwise
// standard input is filtered to standard output as it arrives.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "filter.hpp"

namespace {

const char USAGE[] =
    "usage: nusk-demangle [-C | --cpp] [--no-hash] [name ...]\n"
    "Rewrites mangled Vorn symbol names (and C++ names with -C) in standard\n"
    "input, or in the names given, into readable paths.\n"
    "  -C, --cpp    also demangle C++ (Itanium) names\n"
    "  --no-hash    leave out hashes, disambiguators and constant types\n";

bool write_all(const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(1, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  nusk_demangle::Options options;
  int first_name = argc;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "-C" || arg == "--cpp") {
      options.cpp = true;
    } else if (arg == "--no-hash") {
      options.no_hash = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (arg == "--") {
      first_name = i + 1;
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "nusk-demangle: unknown option %s\n%s", argv[i], USAGE);
      return 2;
    } else {
      first_name = i;
      break;
    }
  }
  nusk_demangle::Filter filter(options);
  std::string out;
  if (first_name < argc) {
    for (int i = first_name; i < argc; ++i) {
      filter.write_name(argv[i], out);
      out += '\n';
    }
    return write_all(out) ? 0 : 1;
  }
  static char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::fprintf(stderr, "nusk-demangle: reading standard input: %s\n", std::strerror(errno));
      return 1;
    }
    out.clear();
    filter.feed(std::string_view(buf, static_cast<std::size_t>(n)), out, n == 0);
    if (!write_all(out)) {
      std::fprintf(stderr, "nusk-demangle: writing standard output: %s\n", std::strerror(errno));
      return 1;
    }
    if (n == 0) return 0;
  }
}
