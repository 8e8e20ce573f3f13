/*
 * Pins down how paths are split, edited, compared, hashed and printed, mostly with tables of
 * literal inputs and results. Two kinds of check are used side by side: comparing Path values goes
 * by components, so "a//b" equals "a/b", while comparing through the text helpers goes by the
 * exact bytes and shows which separators an operation kept. Path is a view and PathBuf owns its
 * bytes, which matters for the edits that are passed views of their own buffer and for the
 * compile-time checks at the end.
 */
#include "nusk/path/path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "nusk/path/path_buf.hpp"
#include "nusk/path/std_filesystem.hpp"
#include "panic_regex.hpp"
#include "render.hpp"

using namespace vesh::literals;
using nusk::ffi::OsStr;
using nusk::path::Component;
using nusk::path::Components;
using nusk::path::Path;
using nusk::path::PathBuf;
using test_support::render;

namespace {

// The Debug forms of the components, front to back or back to front.
std::vector<std::string> forward(Path p) {
  std::vector<std::string> out;
  for (Component c : p.components()) out.push_back(render("{:?}"_f, c));
  return out;
}
// Drains the iterator from its back end only, so the result is the reverse of what forward gives.
std::vector<std::string> backward(Path p) {
  std::vector<std::string> out;
  Components it = p.components();
  while (auto c = it.next_back()) out.push_back(render("{:?}"_f, *c));
  return out;
}

// Returns the stored spelling untouched; with == on paths, a doubled or trailing separator would
// go unnoticed.
std::string text(Path p) { return std::string(p.as_os_str().as_string_view()); }
std::string text(const PathBuf& p) { return text(p.as_path()); }
std::string text(vesh::Option<Path> p) { return p.is_some() ? text(*p) : "<none>"; }
std::string text(vesh::Option<OsStr> s) { return s.is_some() ? std::string(s->as_string_view()) : "<none>"; }

}  // namespace

TEST(Path, ComponentsBothWays) {
  struct Case {
    const char* path;
    std::vector<std::string> components;
  };
  // Repeated and trailing separators vanish, and "." counts only at the start of a relative path.
  // ".." is never resolved against what precedes it: "a/../.." stays a, ParentDir, ParentDir. Only
  // the exact pieces "." and ".." are special, so "..." and ".a" are ordinary names.
  const Case cases[] = {
      {"/a//b/./c/", {"RootDir", R"(Normal("a"))", R"(Normal("b"))", R"(Normal("c"))"}},
      {"./a", {"CurDir", R"(Normal("a"))"}},
      {"a/./b", {R"(Normal("a"))", R"(Normal("b"))"}},
      {".", {"CurDir"}},
      {"./", {"CurDir"}},
      {"", {}},
      {"/", {"RootDir"}},
      {"//a", {"RootDir", R"(Normal("a"))"}},
      {"../a", {"ParentDir", R"(Normal("a"))"}},
      {"a/.", {R"(Normal("a"))"}},
      {".a", {R"(Normal(".a"))"}},
      {"/./.", {"RootDir"}},
      {"a/../..", {R"(Normal("a"))", "ParentDir", "ParentDir"}},
      {"...", {R"(Normal("..."))"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(forward(c.path), c.components);
    std::vector<std::string> reversed(c.components.rbegin(), c.components.rend());
    EXPECT_EQ(backward(c.path), reversed);
  }
}

TEST(Path, MixedEndsNeverYieldAComponentTwice) {
  Components it = Path("a/b/c").components();
  EXPECT_EQ(render("{:?}"_f, it.next()), R"(Some(Normal("a")))");
  EXPECT_EQ(render("{:?}"_f, it.next_back()), R"(Some(Normal("c")))");
  // The last component lies between both ends; whichever end takes it, the other must then report
  // none.
  EXPECT_EQ(render("{:?}"_f, it.next()), R"(Some(Normal("b")))");
  EXPECT_TRUE(it.next_back().is_none());
  EXPECT_TRUE(it.next().is_none());

  Components root = Path("/a").components();
  EXPECT_TRUE(root.next_back().is_some());  // a
  EXPECT_TRUE(root.next_back().is_some());  // RootDir
  // The root was already taken from the back, so the front must not produce it again.
  EXPECT_TRUE(root.next().is_none());
}

TEST(Path, AsPathOfWhatIsLeft) {
  Components it = Path("/a/./b/c/").components();
  EXPECT_EQ(text(it.as_path()), "/a/./b/c");  // the back end is in the body from the start
  (void)it.next();
  (void)it.next();
  // RootDir and a are gone, and the "./" before b was skipped along with them.
  EXPECT_EQ(text(it.as_path()), "b/c");
  (void)it.next_back();
  EXPECT_EQ(text(it.as_path()), "b");
  EXPECT_EQ(text(Path("./a").components().as_path()), "./a");
}

TEST(Path, ParentFileNameStemAndExtension) {
  struct Case {
    const char* path;
    const char* parent;
    const char* file_name;
    const char* stem;
    const char* extension;
  };
  // The extension starts at the last dot of the name, unless that dot is its first character:
  // "..b" splits into "." and "b", while ".bashrc" has no extension. "foo." has an empty
  // extension, which is not the same as none. In "foo/." the final "." is no component, so the
  // file name is foo and the parent is empty.
  const Case cases[] = {
      {"foo/bar/", "foo", "bar", "bar", "<none>"},
      {"foo", "", "foo", "foo", "<none>"},
      {"/", "<none>", "<none>", "<none>", "<none>"},
      {"", "<none>", "<none>", "<none>", "<none>"},
      {"/foo/", "/", "foo", "foo", "<none>"},
      {"/..", "/", "<none>", "<none>", "<none>"},
      {"foo/..", "foo", "<none>", "<none>", "<none>"},
      {"foo/.", "", "foo", "foo", "<none>"},
      {".", "", "<none>", "<none>", "<none>"},
      {"dir/foo.tar.gz", "dir", "foo.tar.gz", "foo.tar", "gz"},
      {".bashrc", "", ".bashrc", ".bashrc", "<none>"},
      {"foo.", "", "foo.", "foo", ""},
      {"a/..b", "a", "..b", ".", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Path p = c.path;
    EXPECT_EQ(text(p.parent()), c.parent);
    EXPECT_EQ(text(p.file_name()), c.file_name);
    EXPECT_EQ(text(p.file_stem()), c.stem);
    EXPECT_EQ(text(p.extension()), c.extension);
  }
}

TEST(Path, Ancestors) {
  std::vector<std::string> seen;
  for (Path a : Path("/a/b").ancestors()) seen.push_back(text(a));
  // The walk begins with the path itself and stops where there is no parent: at "/" for an
  // absolute path, and at "" for a relative one.
  EXPECT_EQ(seen, (std::vector<std::string>{"/a/b", "/a", "/"}));
  seen.clear();
  for (Path a : Path("a/b").ancestors()) seen.push_back(text(a));
  EXPECT_EQ(seen, (std::vector<std::string>{"a/b", "a", ""}));
  EXPECT_EQ(render("{:?}"_f, Path("/x").ancestors()), R"(Ancestors { next: Some("/x") })");
}

TEST(PathBuf, PushPopAndSetters) {
  struct Push {
    const char* base;
    const char* pushed;
    const char* result;
  };
  // A separator is added only when the base is not empty and does not already end in one. Pushing
  // "" therefore just appends a separator, an absolute path replaces the base, and existing
  // separators are kept as they are: "a//" plus "b/" gives "a//b/".
  const Push pushes[] = {
      {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/x", "/x"}, {"a", "", "a/"},
      {"", "b", "b"},    {"/", "b", "/b"},   {"a//", "b/", "a//b/"},
  };
  for (const Push& c : pushes) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.pushed);
    PathBuf p(c.base);
    p.push(c.pushed);
    EXPECT_EQ(text(p.as_path()), c.result);
    EXPECT_EQ(text(Path(c.base).join(c.pushed)), c.result);
  }

  PathBuf root("/");
  // A root has no parent, so pop reports false and leaves the buffer alone.
  EXPECT_FALSE(root.pop());
  EXPECT_EQ(text(root.as_path()), "/");
  PathBuf one("a");
  EXPECT_TRUE(one.pop());
  EXPECT_EQ(text(one.as_path()), "");
  // Trailing separators go together with the last component, as does the one before it.
  PathBuf deep("/x/y//");
  EXPECT_TRUE(deep.pop());
  EXPECT_EQ(text(deep.as_path()), "/x");

  PathBuf f("/tmp/foo.txt");
  // An empty extension removes the old one with its dot and leaves no "foo." behind.
  EXPECT_TRUE(f.set_extension(""));
  EXPECT_EQ(text(f.as_path()), "/tmp/foo");
  EXPECT_TRUE(f.set_extension("tar.gz"));
  EXPECT_EQ(text(f.as_path()), "/tmp/foo.tar.gz");
  PathBuf slash("dir/file.rs/");
  // The trailing separator is dropped too; otherwise the new extension would land after it.
  EXPECT_TRUE(slash.set_extension("c"));
  EXPECT_EQ(text(slash.as_path()), "dir/file.c");
  PathBuf r("/");
  EXPECT_FALSE(r.set_extension("x"));

  PathBuf n("/a/b.txt");
  n.set_file_name("c");
  EXPECT_EQ(text(n.as_path()), "/a/c");
  // The name is pushed like any other path, so an absolute one replaces everything.
  n.set_file_name("/abs");
  EXPECT_EQ(text(n.as_path()), "/abs");
  PathBuf up("a/..");
  up.set_file_name("b");  // ".." is no file name: nothing is popped
  EXPECT_EQ(text(up.as_path()), "a/../b");
  EXPECT_EQ(text(Path("x/y.c").with_file_name("z")), "x/z");
  EXPECT_EQ(text(Path("x/y.c").with_extension("h")), "x/y.h");
}

TEST(PathBuf, EditsWithItsOwnBytes) {
  PathBuf p("/usr/lib/name");
  // The argument is a view into the buffer that is being changed, so the edit must not lose those
  // bytes before it has copied them.
  p.set_file_name(p.file_name().unwrap());
  EXPECT_EQ(text(p.as_path()), "/usr/lib/name");
  p.push(p.as_path());  // absolute: replaces the whole with its own bytes
  EXPECT_EQ(text(p.as_path()), "/usr/lib/name");
  PathBuf e("a//bbbb.x");
  // Dropping the name leaves "a", and joining adds a single separator, so "bbbb.x" moves from
  // offset 3 to offset 2 and overlaps its old place.
  e.set_file_name(e.file_name().unwrap());  // the name moves to an earlier place
  EXPECT_EQ(text(e.as_path()), "a/bbbb.x");
  e.set_extension(e.file_stem().unwrap());
  EXPECT_EQ(text(e.as_path()), "a/bbbb.bbbb");
  PathBuf rel("a/b");
  // Here the result is longer than the source, so the argument must stay readable even if the
  // buffer has to grow.
  rel.push(rel.as_path());
  EXPECT_EQ(text(rel.as_path()), "a/b/a/b");
}

TEST(Path, StripPrefixStartsWithEndsWith) {
  EXPECT_EQ(text(Path("/a/b/c").strip_prefix("/a").unwrap()), "b/c");
  // Stripping the whole path succeeds with an empty rest; only a prefix that does not match is an
  // error.
  EXPECT_EQ(text(Path("/a/b/c").strip_prefix("/a/b/c").unwrap()), "");
  EXPECT_EQ(text(Path("/a/b/c/").strip_prefix("/a//b").unwrap()), "c");
  // "a" begins with a Normal component where the path has RootDir, so they differ at the first
  // step.
  auto err = Path("/a/b/c").strip_prefix("a");
  ASSERT_TRUE(err.is_err());
  EXPECT_EQ(render("{}"_f, err.unwrap_err()), "prefix not found");
  EXPECT_EQ(render("{:?}"_f, err.unwrap_err()), "StripPrefixError(())");

  EXPECT_TRUE(Path("/a/b").starts_with("/a"));
  EXPECT_TRUE(Path("/a/b").starts_with(""));
  // Only whole components match: "ab" is not "a", although the bytes of "/a" do begin "/ab".
  EXPECT_FALSE(Path("/ab").starts_with("/a"));
  EXPECT_FALSE(Path("/a").starts_with("/a/b"));
  EXPECT_TRUE(Path("/a/b/c").ends_with("b/c"));
  EXPECT_TRUE(Path("/a/b/c/").ends_with("c"));
  // The root of "/b/c" would have to line up with the component a.
  EXPECT_FALSE(Path("/a/b/c").ends_with("/b/c"));
  EXPECT_FALSE(Path("/a/bc").ends_with("c"));
}

TEST(Path, EqualityAndOrderByComponents) {
  EXPECT_EQ(Path("a//b/./c/"), Path("a/b/c"));
  EXPECT_NE(Path("./a"), Path("a"));
  EXPECT_NE(Path("/a"), Path("a"));
  EXPECT_TRUE(Path("/a") < Path("a"));  // RootDir sorts before Normal
  EXPECT_TRUE(Path("a/b") < Path("a/b/c"));
  // By bytes the order would be reversed, since '.' (0x2E) comes before '/' (0x2F).
  EXPECT_TRUE(Path("a/b") < Path("a.b"));  // components, not bytes: "a" < "a.b"
  EXPECT_TRUE(Path("..") < Path("a"));
  EXPECT_TRUE(Path("a/ab") > Path("a/a/b"));

  PathBuf owned("x//y");
  EXPECT_TRUE(owned == Path("x/y"));
  EXPECT_TRUE(Path("x/y/") == owned);
  EXPECT_TRUE(owned == PathBuf("x/y"));
  EXPECT_TRUE(owned == "x/./y");
  EXPECT_TRUE(PathBuf("x/y") == "x/y");  // a temporary on the left binds as a reference
  EXPECT_TRUE(Path("x/y").components() == Path("x//y/").components());

  // Hashing has to ignore the same spelling differences as equality, or an equal key could be
  // missed. A leading "." is a real component, so "./a/b" is another key.
  std::unordered_set<PathBuf> set;
  set.insert(PathBuf("a//b/"));
  EXPECT_EQ(set.count(PathBuf("a/b")), 1u);
  EXPECT_EQ(set.count(PathBuf("./a/b")), 0u);
  // The view and the owning type must hash alike for one to find the other in a table.
  EXPECT_EQ(std::hash<Path>()("a/./b"), std::hash<PathBuf>()(PathBuf("a/b")));
}

TEST(Path, TextForms) {
  EXPECT_EQ(render("{}"_f, Path("/tmp/a b").display()), "/tmp/a b");
  // The byte 0xFF can never occur in valid UTF-8. Path only views this string, so the string has
  // to outlive it.
  std::string bad = "/x\xFFy";
  Path invalid = std::string_view(bad);
  // Display replaces the bad byte with U+FFFD, three bytes in UTF-8, whereas Debug below keeps its
  // value as the escape \xFF.
  EXPECT_EQ(render("{}"_f, invalid.display()), "/x\xEF\xBF\xBDy");
  EXPECT_EQ(render("[{:>6}]"_f, Path("ab").display()), "[    ab]");
  // The text is four characters long, yet a width of 9 adds no padding: the width applies to valid
  // text, as in the line above, but not here.
  EXPECT_EQ(render("[{:>9}]"_f, invalid.display()), "[/x\xEF\xBF\xBDy]");
  EXPECT_EQ(render("{:?}"_f, invalid), R"("/x\xFFy")");
  EXPECT_EQ(render("{:?}"_f, invalid.display()), R"("/x\xFFy")");
  EXPECT_EQ(render("{:?}"_f, PathBuf("a\tb")), R"("a\tb")");
  EXPECT_TRUE(invalid.to_str().is_none());
  EXPECT_TRUE(invalid.to_string_lossy() == vesh::str("/x\xEF\xBF\xBDy"));

  EXPECT_EQ(render("{:?}"_f, Path("/a/b").components()), R"(Components([RootDir, Normal("a"), Normal("b")]))");
  EXPECT_EQ(render("{:?}"_f, Path("/a/b").iter()), R"(Iter(["/", "a", "b"]))");
  std::vector<std::string> parts;
  // The range-for keeps the temporary PathBuf alive until the loop ends, but not longer, so the
  // pieces are copied into strings.
  for (OsStr s : PathBuf("/a/b")) parts.push_back(std::string(s.as_string_view()));
  EXPECT_EQ(parts, (std::vector<std::string>{"/", "a", "b"}));
  parts.clear();
  for (OsStr s : Path("/a/b").iter().rev()) parts.push_back(std::string(s.as_string_view()));
  EXPECT_EQ(parts, (std::vector<std::string>{"b", "a", "/"}));
  EXPECT_EQ(render("{:?}"_f, nusk::path::State::StartDir), "StartDir");
}

TEST(Path, PrefixKeepsItsDebugForms) {
  using nusk::path::Prefix;
  using nusk::path::PrefixComponent;
  // The drive letter is held as a byte and prints as a number: 'C' is 67.
  EXPECT_EQ(render("{:?}"_f, Prefix::Disk('C')), "Disk(67)");
  EXPECT_EQ(render("{:?}"_f, Prefix::VerbatimUNC("server", "share")), R"(VerbatimUNC("server", "share"))");
  PrefixComponent pc("C:", Prefix::Disk('C'));
  EXPECT_EQ(render("{:?}"_f, pc), R"(PrefixComponent { raw: "C:", parsed: Disk(67) })");
  EXPECT_EQ(render("{:?}"_f, Component::Prefix(pc)), R"(Prefix(PrefixComponent { raw: "C:", parsed: Disk(67) }))");
  EXPECT_TRUE(Component::Prefix(pc) < Component::RootDir());
}

TEST(PathBuf, CapacityAndBoxedForm) {
  PathBuf p = PathBuf::with_capacity(32);
  p.push("abc");
  p.shrink_to(8);
  // The three bytes of "abc" need less than 8, so the requested minimum decides the capacity.
  EXPECT_EQ(p.capacity(), 8u);
  // The capacity is 8 by now, so asking for 64 panics; the death test lets that happen in a child
  // process.
  EXPECT_DEATH(p.shrink_to(64), test_support::panic_regex("Tried to shrink to a larger capacity"));

  pilv::Box<Path> boxed = PathBuf("/b/c").into_boxed_path();
  EXPECT_EQ(boxed.as_path(), Path("/b/c"));
  EXPECT_EQ(render("{:?}"_f, boxed), R"("/b/c")");
  EXPECT_EQ(std::move(boxed).into_path_buf(), Path("/b/c"));
  // A default box holds the empty path and can be read like any other.
  pilv::Box<Path> empty;
  EXPECT_EQ(empty.as_path(), Path());
}

TEST(Path, AcceptsEveryPathLikeArgument) {
  std::string s = "/srv/data";
  std::filesystem::path std_path = "/srv/data";
  // From here on this variable hides the helper function text, so the checks below compare paths
  // directly.
  pilv::String text("/srv/data");
  nusk::ffi::OsString os(OsStr("/srv/data"));
  Path expected("/srv/data");
  EXPECT_EQ(nusk::path::as_path(s), expected);
  EXPECT_EQ(nusk::path::as_path(std::string_view(s)), expected);
  EXPECT_EQ(nusk::path::as_path(std_path), expected);
  EXPECT_EQ(nusk::path::as_path(text), expected);
  EXPECT_EQ(nusk::path::as_path(os), expected);
  EXPECT_EQ(nusk::path::as_path("/srv/data"), expected);
  EXPECT_EQ(nusk::path::as_path(PathBuf("/srv/data")), expected);
  EXPECT_EQ(Path("/srv").join(std::string("data")), expected);
  EXPECT_TRUE(Path("/srv/data").starts_with(std::filesystem::path("/srv")));
  std::string odd = "/x\xFF/y";
  std::filesystem::path there = nusk::path::to_std_path(std::string_view(odd));
  // Compared as native bytes, to show that 0xFF passes through the conversion unchanged.
  EXPECT_EQ(there.native(), odd);
  EXPECT_EQ(PathBuf(there), Path(std::string_view(odd)));
  // A std::string is bytes, as a path is: what is not UTF-8 stays.
  EXPECT_EQ(nusk::path::as_path(odd).as_os_str().as_string_view(), odd);
  EXPECT_EQ(Path("/").join(std::string("a\xFF")), Path(std::string_view("/a\xFF")));
  // In a generic lambda, as user code would pass them on.
  auto joined = [](const auto& base, const auto& name) { return nusk::path::as_path(base).join(name); };
  EXPECT_EQ(joined(std::string("/srv"), pilv::String("data")), expected);
}

namespace {
// Whether each call compiles on a T&& (a temporary for T = PathBuf).
template <class T>
concept AsPathOf = requires(T&& t) { static_cast<T&&>(t).as_path(); };
// The cast restores the value category, because the named parameter t is itself an lvalue. With T
// = PathBuf the call is made on a temporary; with T = const PathBuf& the reference collapses and
// it is made on an lvalue.
template <class T>
concept FileNameOf = requires(T&& t) { static_cast<T&&>(t).file_name(); };
template <class T>
concept ComponentsOf = requires(T&& t) { static_cast<T&&>(t).components(); };
template <class T>
concept DisplayOf = requires(T&& t) { static_cast<T&&>(t).display(); };
template <class T>
concept JoinOf = requires(T&& t) { static_cast<T&&>(t).join("x"); };
}  // namespace

TEST(PathBuf, BorrowsOfTemporariesDoNotCompile) {
  // A Path made from a temporary PathBuf would point at freed bytes as soon as the full expression
  // ends, so overloads that lend out a view must reject rvalues. These checks run while compiling;
  // a broken one stops the build instead of failing the test.
  static_assert(!std::is_convertible_v<PathBuf&&, Path>);
  static_assert(std::is_convertible_v<const PathBuf&, Path>);
  static_assert(!AsPathOf<PathBuf> && AsPathOf<const PathBuf&>);
  static_assert(!FileNameOf<PathBuf> && FileNameOf<const PathBuf&>);
  static_assert(!ComponentsOf<PathBuf> && ComponentsOf<PathBuf&>);
  static_assert(!DisplayOf<PathBuf> && DisplayOf<const PathBuf&>);
  static_assert(JoinOf<PathBuf>);  // makes a new PathBuf: fine on a temporary
  static_assert(FileNameOf<Path>);  // a Path is a view already
}
