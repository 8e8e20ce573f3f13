// Running the peers of the symbolizer tests (binutils, llvm-symbolizer,
// nusk-addr2line) and listing the interesting addresses of a program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace symbolize_test {

inline std::string program(const std::string& name) { return std::string(PROGRAMS_DIR) + "/" + name; }

// The standard output of a shell command.
inline std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

inline bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct FunctionSymbol {
  unsigned long long address;
  unsigned long long size;
};

// The defined function symbols of nonzero size: from .symtab, or from
// .dynsym with `dynamic`.
inline std::vector<FunctionSymbol> functions(const std::string& path, bool dynamic) {
  std::vector<FunctionSymbol> out;
  const std::string listing = run("readelf -W " + std::string(dynamic ? "--dyn-syms " : "-s ") + path);
  for (const std::string& line : lines(listing)) {
    std::istringstream f(line);
    std::string num, value, size, type, bind, vis, ndx;
    if (!(f >> num >> value >> size >> type >> bind >> vis >> ndx)) continue;
    if (type != "FUNC" || ndx == "UND") continue;
    const unsigned long long s = size.rfind("0x", 0) == 0 ? std::stoull(size, nullptr, 16) : std::stoull(size);
    if (s == 0) continue;
    out.push_back({std::stoull(value, nullptr, 16), s});
  }
  return out;
}

// Every function start, and for every call inside a function the call's
// own address and the return address less one (what a backtrace looks up).
inline std::vector<unsigned long long> interesting_addresses(const std::string& path, bool dynamic) {
  const std::vector<FunctionSymbol> funcs = functions(path, dynamic);
  std::set<unsigned long long> out;
  for (const FunctionSymbol& f : funcs) out.insert(f.address);
  auto inside = [&](unsigned long long a) {
    for (const FunctionSymbol& f : funcs)
      if (a >= f.address && a < f.address + f.size) return true;
    return false;
  };
  struct Insn {
    unsigned long long address;
    bool call;
  };
  std::vector<Insn> insns;
  for (const std::string& line : lines(run("objdump -d --no-show-raw-insn " + path))) {
    const std::size_t colon = line.find(":\t");
    if (colon == std::string::npos) continue;
    const std::string addr = line.substr(0, colon);
    if (addr.find_first_not_of(" 0123456789abcdef") != std::string::npos || addr.find_first_not_of(' ') == std::string::npos)
      continue;
    const std::string mnemonic = line.substr(colon + 2, 4);
    insns.push_back({std::stoull(addr, nullptr, 16), mnemonic == "call"});
  }
  for (std::size_t i = 0; i < insns.size(); ++i) {
    if (!insns[i].call || !inside(insns[i].address)) continue;
    out.insert(insns[i].address);
    if (i + 1 < insns.size()) out.insert(insns[i + 1].address - 1);
  }
  return {out.begin(), out.end()};
}

inline std::string hex(unsigned long long a) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llx", a);
  return buf;
}

// The answer of an addr2line-like tool per address, from a run with -a
// (each answer starts with the address on a line of its own).
inline std::map<unsigned long long, std::string> answers(const std::string& tool, const std::string& flags,
                                                         const std::string& path,
                                                         const std::vector<unsigned long long>& addresses,
                                                         const std::string& scratch) {
  {
    FILE* f = std::fopen(scratch.c_str(), "w");
    for (unsigned long long a : addresses) std::fprintf(f, "%llx\n", a);
    std::fclose(f);
  }
  const std::string out = run(tool + " -a " + flags + " -e " + path + " < " + scratch + " 2>/dev/null");
  std::map<unsigned long long, std::string> result;
  unsigned long long current = 0;
  bool have_current = false;
  for (const std::string& line : lines(out)) {
    // "0x" and 16 digits alone, or before ": " and a pretty answer.
    if (line.size() >= 18 && line.rfind("0x", 0) == 0 &&
        line.find_first_not_of("0123456789abcdef", 2) >= 18 && (line.size() == 18 || line.compare(18, 2, ": ") == 0)) {
      current = std::stoull(line.substr(0, 18), nullptr, 16);
      have_current = true;
      result[current];
      if (line.size() > 18) result[current] += line.substr(20) + "\n";
      continue;
    }
    if (have_current) result[current] += line + "\n";
  }
  return result;
}

}  // namespace symbolize_test
