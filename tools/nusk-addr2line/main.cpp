// nusk-addr2line: turns code addresses of an object file into function
// names and source lines, as binutils addr2line does, with the library's
// own ELF and DWARF readers.
//
//   nusk-addr2line -f -i -e prog 0x1139 0x11a0   // function and line of each, inlined calls too
//   nusk-addr2line -a -p -C -e prog < addrs.txt  // one pretty line per address, names demangled
//
// The flags are addr2line's: -e FILE (default a.out), -f (function names),
// -i (inlined calls), -C (demangle), -p (one line per address), -a (the
// address first), -s (file base names). Addresses are hexadecimal, with or
// without "0x"; without address arguments they are read from standard
// input, one a line, and every answer is flushed at once, so the program
// can run as a coprocess. The output is addr2line's, byte for byte, with
// the differences listed in the usage text below.

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "demangle/demangle.hpp"
#include "nusk/backtrace_vn/symbolize/mapping.hpp"
#include "pilv/fmt/format.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/str_/lossy.hpp"

using namespace vesh::literals;
using nusk::backtrace_vn::symbolize::DebugFrame;
using nusk::backtrace_vn::symbolize::Mapping;

namespace {

const char USAGE[] =
    "usage: nusk-addr2line [-a] [-C] [-f] [-i] [-p] [-s] [-e FILE] [address ...]\n"
    "Writes the function and source line of each address of FILE (a.out by\n"
    "default); without addresses, reads them from standard input, one a line.\n"
    "  -a, --addresses     write each address before its answer\n"
    "  -C, --demangle      demangle function names\n"
    "  -e, --exe=FILE      the object file\n"
    "  -f, --functions     write function names\n"
    "  -i, --inlines       write the calls inlined at the address too\n"
    "  -p, --pretty-print  one line per address\n"
    "  -s, --basenames     file names without their directories\n"
    "Differences from binutils addr2line: an address inside an inlined call\n"
    "is named after the inlined function, not the enclosing symbol; symbols\n"
    "come only from function and object entries of .symtab (or .dynsym); an\n"
    "address may not carry a sign.\n";

struct Options {
  bool addresses = false;
  bool demangle = false;
  bool functions = false;
  bool inlines = false;
  bool pretty = false;
  bool basenames = false;
};

// Hexadecimal digits with an optional "0x" after leading blanks, up to the
// first other character; a value that does not fit 64 bits is all ones.
vesh::u64 parse_address(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  vesh::u64 value = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      break;
    if (value >> 60 != 0) overflow = true;
    value = value << 4 | digit;
  }
  return overflow ? ~vesh::u64{0} : value;
}

void append_bytes(std::string& out, vesh::Slice<const vesh::u8> bytes) {
  out.append(reinterpret_cast<const char*>(bytes.as_ptr()), bytes.len());
}

void append_name(std::string& out, vesh::Slice<const vesh::u8> name, const Options& options) {
  if (!options.demangle) {
    append_bytes(out, name);
    return;
  }
  auto text = vesh::str_::from_utf8(name);
  if (text.is_err()) {
    pilv::String lossy = pilv::fmt::format("{}"_f, vesh::str_::lossy::Utf8Lossy::from_bytes(name));
    out.append(lossy.as_str());
    return;
  }
  pilv::String shown = pilv::fmt::format("{}"_f, demangle::demangle(*text, demangle::Options{.cpp = true}));
  out.append(shown.as_str());
}

// addr2line repeats the discriminator of the address's line on the lines of
// the calls it was inlined into.
void append_location(std::string& out, const DebugFrame& frame, vesh::u32 discriminator, const Options& options) {
  if (frame.file.is_some()) {
    vesh::Slice<const vesh::u8> file = *frame.file;
    if (options.basenames) {
      const vesh::u8* p = file.as_ptr();
      for (std::size_t i = file.len(); i > 0; --i)
        if (p[i - 1] == '/') {
          file = vesh::Slice<const vesh::u8>(p + i, file.len() - i);
          break;
        }
    }
    append_bytes(out, file);
  } else {
    out += "??";
  }
  out += ':';
  if (frame.line == 0) {
    out += '?';
  } else {
    out += std::to_string(frame.line);
    if (discriminator != 0) out += " (discriminator " + std::to_string(discriminator) + ")";
  }
  out += '\n';
}

void translate(Mapping* mapping, vesh::u64 address, const Options& options, std::string& out) {
  if (options.addresses) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(address));
    out += text;
    out += options.pretty ? ": " : "\n";
  }
  vesh::usize shown = 0;
  vesh::u32 discriminator = 0;
  auto show = [&](const DebugFrame& frame) {
    if (shown == 0) discriminator = frame.discriminator;
    if (shown > 0 && !options.inlines) return;
    if (shown > 0 && options.pretty) out += " (inlined by) ";
    if (options.functions) {
      if (frame.function.is_some())
        append_name(out, *frame.function, options);
      else
        out += "??";
      out += options.pretty ? " at " : "\n";
    }
    append_location(out, frame, discriminator, options);
    ++shown;
  };
  if (mapping != nullptr) mapping->find_frames(address, show);
  if (shown > 0) return;
  vesh::Option<nusk::backtrace_vn::symbolize::SymtabSymbol> sym =
      mapping != nullptr ? mapping->search_symtab(address) : vesh::None;
  if (sym.is_some()) {
    DebugFrame frame;
    frame.function = vesh::Some(sym->name);
    show(frame);
    return;
  }
  if (options.functions) out += options.pretty ? "?? " : "??\n";
  out += "??:0\n";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const char* file = "a.out";
  static const struct option long_options[] = {
      {"addresses", no_argument, nullptr, 'a'},   {"demangle", optional_argument, nullptr, 'C'},
      {"exe", required_argument, nullptr, 'e'},   {"functions", no_argument, nullptr, 'f'},
      {"inlines", no_argument, nullptr, 'i'},     {"pretty-print", no_argument, nullptr, 'p'},
      {"basenames", no_argument, nullptr, 's'},   {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  int c;
  while ((c = getopt_long(argc, argv, "aCe:fipsh", long_options, nullptr)) != -1) {
    switch (c) {
      case 'a':
        options.addresses = true;
        break;
      case 'C':
        options.demangle = true;
        break;
      case 'e':
        file = optarg;
        break;
      case 'f':
        options.functions = true;
        break;
      case 'i':
        options.inlines = true;
        break;
      case 'p':
        options.pretty = true;
        break;
      case 's':
        options.basenames = true;
        break;
      case 'h':
        std::fputs(USAGE, stdout);
        return 0;
      default:
        std::fputs(USAGE, stderr);
        return 1;
    }
  }

  vesh::Option<Mapping> mapping = Mapping::open(file);
  if (mapping.is_none()) {
    std::fprintf(stderr, "nusk-addr2line: %s: cannot be read as an ELF object\n", file);
    return 1;
  }

  std::string out;
  if (optind < argc) {
    for (int i = optind; i < argc; ++i) translate(&*mapping, parse_address(argv[i]), options, out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // One answer per line of input, flushed at once: a caller that writes an
  // address and waits for its answer gets it.
  std::string line;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, stdin) != nullptr) {
    line += buf;
    if (line.empty() || (line.back() != '\n' && !std::feof(stdin))) continue;
    out.clear();
    translate(&*mapping, parse_address(line), options, out);
    line.clear();
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) return 1;
  }
  return 0;
}
