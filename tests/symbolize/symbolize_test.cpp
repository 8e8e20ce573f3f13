// The symbolizer's reader on the test programs: every debug-information
// form, the symbol-table fallbacks, separate debug files, and corrupt
// copies that must give fewer answers, never a crash or a hang.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "nusk/backtrace_vn/symbolize/mapping.hpp"
#include "temp_dir.hpp"
#include "tools.hpp"

namespace {

using namespace symbolize_test;
using nusk::backtrace_vn::symbolize::DebugFrame;
using nusk::backtrace_vn::symbolize::Mapping;

// The slice carries its own length and no terminator is assumed, so the string is built from
// pointer and length. The result is a copy that stays valid after the mapping is gone.
std::string text(vesh::Slice<const vesh::u8> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.as_ptr()), bytes.len());
}

std::vector<vesh::u8> read_file(const std::string& path) {
  // A file that cannot be opened yields an empty vector rather than an error, so callers check the
  // size before they index into it.
  std::ifstream in(path, std::ios::binary);
  return std::vector<vesh::u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The address of symbol `name` in `path`, from readelf.
unsigned long long symbol_address(const std::string& path, const std::string& name, bool dynamic = false) {
  for (const std::string& line : lines(run("readelf -W " + std::string(dynamic ? "--dyn-syms " : "-s ") + path))) {
    std::istringstream f(line);
    std::string num, value, size, type, bind, vis, ndx, sym;
    // Headings and blank lines fail to give eight fields or the wanted name and are passed over.
    // The name must match in full, so an entry with a version suffix such as "name@VERSION" does
    // not count. The value column is hexadecimal without a prefix.
    if (f >> num >> value >> size >> type >> bind >> vis >> ndx >> sym && sym == name)
      return std::stoull(value, nullptr, 16);
  }
  // Zero stands for "not found".
  return 0;
}

struct Answer {
  std::vector<std::string> functions;
  std::string file;
  unsigned line = 0;
};

Answer frames_at(Mapping& m, unsigned long long address) {
  Answer a;
  m.find_frames(address, [&](const DebugFrame& f) {
    // A frame without a name still adds an entry, so the number of names equals the number of
    // frames, and the size test below picks out the first frame.
    a.functions.push_back(f.function.is_some() ? text(*f.function) : "?");
    if (a.functions.size() == 1) {
      a.file = f.file.is_some() ? text(*f.file) : "";
      a.line = f.line;
    }
  });
  return a;
}

TEST(Symbolize, EveryDebugFormNamesMainWithItsFile) {
  for (const char* name : {"gcc_dwarf5", "gcc_dwarf4", "clang_dwarf5", "clang_dwarf4", "gcc_gz", "clang_gz", "gcc_zdebug"}) {
    SCOPED_TRACE(name);
    const std::string path = program(name);
    auto m = Mapping::open(path.c_str());
    ASSERT_TRUE(m.is_some());
    EXPECT_TRUE(m->has_debug_info());
    // The address comes from readelf, so the reader is checked against another tool's view of the
    // same file.
    const Answer a = frames_at(*m, symbol_address(path, "main"));
    ASSERT_EQ(a.functions.size(), 1u);
    EXPECT_EQ(a.functions[0], "main");
    // The suffix is 9 characters long. Testing the size first keeps the unsigned subtraction from
    // wrapping on a shorter name, and asks for at least one character of directory before it.
    EXPECT_TRUE(a.file.size() > 9 && a.file.compare(a.file.size() - 9, 9, "/main.cpp") == 0) << a.file;
    EXPECT_GT(a.line, 0u);
  }
}

TEST(Symbolize, SymbolTablesNameFunctionsWithoutDebugInformation) {
  {
    const std::string path = program("gcc_symtab");
    auto m = Mapping::open(path.c_str());
    ASSERT_TRUE(m.is_some());
    EXPECT_FALSE(m->has_debug_info());
    const unsigned long long main_address = symbol_address(path, "main");
    EXPECT_EQ(m->find_frames(main_address, [](const DebugFrame&) {}), 0u);
    // One byte past the start shows that a symbol is found by the range it covers, not just by its
    // exact address.
    auto sym = m->search_symtab(main_address + 1);
    ASSERT_TRUE(sym.is_some());
    EXPECT_EQ(text(sym->name), "main");
    // A symbol of size 0 covers its own address only.
    const unsigned long long init = symbol_address(path, "_init");
    // Without this check a missing _init would come back as address 0, which is expected below to
    // have no symbol.
    ASSERT_NE(init, 0u);
    ASSERT_TRUE(m->search_symtab(init).is_some());
    EXPECT_EQ(text(m->search_symtab(init)->name), "_init");
    EXPECT_TRUE(m->search_symtab(init + 1).is_none());
    EXPECT_TRUE(m->search_symtab(0).is_none());
  }
  {
    const std::string path = program("library_dynsym.so");
    auto m = Mapping::open(path.c_str());
    ASSERT_TRUE(m.is_some());
    const unsigned long long square = symbol_address(path, "lib_square", true);
    ASSERT_NE(square, 0u);
    auto sym = m->search_symtab(square);
    ASSERT_TRUE(sym.is_some());
    EXPECT_EQ(text(sym->name), "lib_square");
  }
}

// The build id of `path` as readelf shows it.
std::string build_id(const std::string& path) {
  const std::string notes = run("readelf -n " + path);
  const std::size_t at = notes.find("Build ID: ");
  if (at == std::string::npos) return "";
  // The label is 10 characters long. With "Build ID: abcd" at position 0 the newline is at 14, and
  // 14 - 0 - 10 leaves the 4 characters of the id.
  return notes.substr(at + 10, notes.find('\n', at) - at - 10);
}

TEST(Symbolize, SeparateDebugFileIsFoundByBuildId) {
  const std::string path = program("separate");
  const std::string id = build_id(path);
  ASSERT_GT(id.size(), 2u);
  test_support::TempDir root;
  // The first two digits of the id name the directory and the rest the file: id "abcdef" is looked
  // up as .build-id/ab/cdef.debug under the root. The size check above leaves something for the
  // file name.
  const std::string dir = root.join(".build-id/" + id.substr(0, 2));
  ASSERT_EQ(std::system(("mkdir -p " + dir + " && cp " + program("separate.debug") + " " + dir + "/" + id.substr(2) +
                         ".debug")
                            .c_str()),
            0);
  // Taken from another program, so the test relies on "separate" having main at the same address
  // as gcc_dwarf5.
  const unsigned long long main_address = symbol_address(program("gcc_dwarf5"), "main");

  auto found = Mapping::open(path.c_str(), root.path().c_str());
  ASSERT_TRUE(found.is_some());
  EXPECT_TRUE(found->has_debug_info());
  EXPECT_EQ(frames_at(*found, main_address).functions, std::vector<std::string>{"main"});

  // A debug root that does not exist must not stop the program itself from opening; only the debug
  // information is missing. This also shows that the frames above came from the separate file.
  auto without = Mapping::open(path.c_str(), root.join("elsewhere").c_str());
  ASSERT_TRUE(without.is_some());
  EXPECT_FALSE(without->has_debug_info());
  EXPECT_TRUE(frames_at(*without, main_address).functions.empty());
}

TEST(Symbolize, UnknownCompressionLeavesTheSectionOut) {
  std::vector<vesh::u8> image = read_file(program("gcc_gz"));
  const unsigned long long main_address = symbol_address(program("gcc_gz"), "main");
  // Find .debug_info's header and change its compression type to 2.
  const std::string sections = run("readelf -SW " + program("gcc_gz"));
  std::size_t at = sections.find(".debug_info");
  ASSERT_NE(at, std::string::npos);
  // Reading starts at the section name because the index before it, printed like "[ 5]", may
  // contain a space and shift the columns.
  std::istringstream row(sections.substr(at));
  std::string name, type, address, offset;
  row >> name >> type >> address >> offset;
  const std::size_t off = std::stoull(offset, nullptr, 16);
  ASSERT_LT(off + 4, image.size());
  // The compressed section begins with its header, whose first field is the type in little-endian
  // order, so this one byte is enough to change it.
  ASSERT_EQ(image[off], 1);  // ELFCOMPRESS_ZLIB
  {
    // The untouched image must work first, so that the later loss of frames can only come from the
    // changed byte. The block ends this mapping before the image is altered.
    auto m = Mapping::from_image(vesh::Slice<const vesh::u8>(image.data(), image.size()));
    ASSERT_TRUE(m.is_some());
    EXPECT_EQ(frames_at(*m, main_address).functions, std::vector<std::string>{"main"});
  }
  image[off] = 2;
  auto m = Mapping::from_image(vesh::Slice<const vesh::u8>(image.data(), image.size()));
  ASSERT_TRUE(m.is_some());
  EXPECT_FALSE(m->has_debug_info());
  EXPECT_TRUE(frames_at(*m, main_address).functions.empty());
  // Only the debug section is given up: the symbol table of the same image still answers.
  ASSERT_TRUE(m->search_symtab(main_address).is_some());
  EXPECT_EQ(text(m->search_symtab(main_address)->name), "main");
}

TEST(Symbolize, NotAnElfFileIsNoMapping) {
  EXPECT_TRUE(Mapping::open("/nonexistent/program").is_none());
  const vesh::u8 junk[] = {0x7f, 'E', 'L', 'F', 1, 1, 1, 0};  // 32-bit
  EXPECT_TRUE(Mapping::from_image(vesh::Slice<const vesh::u8>(junk, sizeof junk)).is_none());
  EXPECT_TRUE(Mapping::from_image(vesh::Slice<const vesh::u8>()).is_none());
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Per program this gives 6 truncated and 24 bit-flipped copies, against 40 and 160 in builds
// without a sanitizer.
constexpr int DAMAGED_COPIES = 24;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int DAMAGED_COPIES = 24;
#else
constexpr int DAMAGED_COPIES = 160;
#endif
#else
constexpr int DAMAGED_COPIES = 160;
#endif

// Asks a damaged copy about every interesting address; only crashes,
// hangs and sanitizer reports fail.
void probe(const std::vector<vesh::u8>& image, const std::vector<unsigned long long>& addresses) {
  // Exactly as long as the damaged file, so a read past it is caught.
  std::unique_ptr<vesh::u8[]> copy(new vesh::u8[image.size()]);
  std::memcpy(copy.get(), image.data(), image.size());
  // The mapping is given a view of the copy, which is declared first and therefore outlives it.
  auto m = Mapping::from_image(vesh::Slice<const vesh::u8>(copy.get(), image.size()));
  // Refusing a damaged image is a valid outcome.
  if (m.is_none()) return;
  std::size_t seen = 0;
  for (unsigned long long a : addresses) {
    m->find_frames(a, [&](const DebugFrame& f) {
      if (f.function.is_some()) seen += f.function->len();
      if (f.file.is_some()) seen += f.file->len();
    });
    auto sym = m->search_symtab(a);
    if (sym.is_some()) seen += sym->name.len();
  }
  (void)seen;
}

TEST(Symbolize, TruncatedAndBitFlippedCopiesNeverCrash) {
  // A fixed seed repeats the same damage on each run for the same program files. The generator is
  // shared by the whole loop, so changing the list or the counts changes the damage done to later
  // programs.
  std::mt19937_64 rng(19);
  for (const char* name : {"gcc_dwarf5", "clang_dwarf5", "gcc_dwarf4", "gcc_gz", "gcc_zdebug"}) {
    SCOPED_TRACE(name);
    const std::vector<vesh::u8> image = read_file(program(name));
    // Also keeps the remainders below from dividing by zero when a program could not be read.
    ASSERT_GT(image.size(), 4096u);
    // Listed from the intact file, so the external tools never have to parse a damaged one.
    const std::vector<unsigned long long> addresses = interesting_addresses(program(name), false);
    for (int i = 0; i < DAMAGED_COPIES / 4; ++i) {
      // Lengths run from 0 to one less than the full size, so at least one byte is cut and an
      // empty image is possible.
      const std::size_t length = rng() % image.size();
      probe(std::vector<vesh::u8>(image.begin(), image.begin() + static_cast<long>(length)), addresses);
    }
    for (int i = 0; i < DAMAGED_COPIES; ++i) {
      std::vector<vesh::u8> flipped = image;
      // A few flips, many in the debug sections at the end of the file.
      for (int k = 0; k < 1 + static_cast<int>(rng() % 8); ++k) {
        // Half the draws fall anywhere, the others in the last two thirds: with 9000 bytes, 3000
        // plus 0 to 5999 stays below the end. The loop limit is drawn anew before each pass,
        // giving between one and eight flips.
        const std::size_t at = rng() % 2 == 0 ? rng() % flipped.size() : flipped.size() / 3 + rng() % (flipped.size() * 2 / 3);
        flipped[at] ^= static_cast<vesh::u8>(1u << (rng() % 8));
      }
      probe(flipped, addresses);
    }
  }
}

}  // namespace
