// Paths made of the pieces a, b, ., .., / and // at random, checked against
// a model of their components that is written from the rules directly:
// split at every "/", drop empty pieces and ".", keep a leading "/" as the
// root and a leading "." of a relative path as CurDir.

#include <gtest/gtest.h>

#include <compare>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "nusk/path/path.hpp"
#include "nusk/path/path_buf.hpp"

using nusk::path::Component;
using nusk::path::Components;
using nusk::path::Path;
using nusk::path::PathBuf;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int ROUNDS = 3000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int ROUNDS = 3000;
#else
constexpr int ROUNDS = 40000;
#endif
#else
constexpr int ROUNDS = 40000;
#endif

using Kind = Component::Kind;
using Model = std::vector<std::pair<Kind, std::string>>;

Model model(const std::string& s) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : s) {
    if (c == '/') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  pieces.push_back(piece);

  Model m;
  size_t first = 0;
  if (!s.empty() && s[0] == '/') {
    m.push_back({Kind::RootDir, "/"});
    first = 1;  // the empty piece before the root
  } else if (pieces[0] == ".") {
    m.push_back({Kind::CurDir, "."});
    first = 1;
  }
  for (size_t i = first; i < pieces.size(); ++i) {
    if (pieces[i].empty() || pieces[i] == ".") continue;
    if (pieces[i] == "..")
      m.push_back({Kind::ParentDir, ".."});
    else
      m.push_back({Kind::Normal, pieces[i]});
  }
  return m;
}

std::pair<Kind, std::string> item(const Component& c) {
  return {c.kind(), std::string(c.as_os_str().as_string_view())};
}

Model parsed(Path p) {
  Model m;
  for (Component c : p.components()) m.push_back(item(c));
  return m;
}

Model parsed(const PathBuf& p) { return parsed(p.as_path()); }

std::string text(Path p) { return std::string(p.as_os_str().as_string_view()); }

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  std::string path(int max_pieces) {
    static const char* const PIECES[] = {"a", "b", ".", "..", "/", "//"};
    std::string s;
    int n = static_cast<int>(rng_() % static_cast<unsigned>(max_pieces + 1));
    for (int i = 0; i < n; ++i) s += PIECES[rng_() % 6];
    return s;
  }
  // The same components spelt differently: separators doubled, "/." put
  // after a separator, a separator added at the end.
  std::string respell(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      out += s[i];
      if (s[i] == '/' && i + 1 < s.size()) {
        unsigned r = rng_() % 4;
        if (r == 0) out += '/';
        if (r == 1) out += "./";
      }
    }
    if (!out.empty() && rng_() % 3 == 0) out += '/';
    return out;
  }
  bool coin() { return rng_() % 2 == 0; }

 private:
  std::mt19937 rng_;
};

std::strong_ordering model_order(const Model& a, const Model& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i].first != b[i].first) return a[i].first <=> b[i].first;
    if (auto c = a[i].second <=> b[i].second; c != 0) return c;
  }
  return a.size() <=> b.size();
}

}  // namespace

TEST(PathProperty, ComponentsMatchTheModelFromBothEndsAndMixed) {
  Generator gen(1);
  for (int round = 0; round < ROUNDS; ++round) {
    std::string s = gen.path(8);
    SCOPED_TRACE(s);
    Model expected = model(s);
    ASSERT_EQ(parsed(s), expected);

    Model back;
    Components it = Path(s).components();
    while (auto c = it.next_back()) back.push_back(item(*c));
    ASSERT_EQ(Model(back.rbegin(), back.rend()), expected);

    // Taking from either end at random: the front part, then the back part
    // reversed, is the whole sequence once.
    Model front;
    back.clear();
    Components mixed = Path(s).components();
    for (;;) {
      bool from_front = gen.coin();
      auto c = from_front ? mixed.next() : mixed.next_back();
      if (c.is_none()) {
        ASSERT_TRUE(mixed.next().is_none());
        ASSERT_TRUE(mixed.next_back().is_none());
        break;
      }
      (from_front ? front : back).push_back(item(*c));
      // What is left, as a path, parses to what is still to come.
      Model rest(expected.begin() + static_cast<long>(front.size()), expected.end() - static_cast<long>(back.size()));
      ASSERT_EQ(parsed(mixed.as_path()), rest);
    }
    front.insert(front.end(), back.rbegin(), back.rend());
    ASSERT_EQ(front, expected);
  }
}

TEST(PathProperty, ParentFileNamePushAndPopLaws) {
  Generator gen(2);
  for (int round = 0; round < ROUNDS; ++round) {
    std::string a = gen.path(6);
    std::string b = gen.path(4);
    SCOPED_TRACE(a + " | " + b);
    Model ma = model(a);
    Path p = a;

    bool has_parent = !ma.empty() && ma.back().first != Kind::RootDir;
    ASSERT_EQ(p.parent().is_some(), has_parent);
    if (has_parent) {
      ASSERT_EQ(parsed(*p.parent()), Model(ma.begin(), ma.end() - 1));
    }
    bool named = !ma.empty() && ma.back().first == Kind::Normal;
    ASSERT_EQ(p.file_name().is_some(), named);
    if (named) {
      ASSERT_EQ(std::string(p.file_name()->as_string_view()), ma.back().second);
    }

    // Pushing appends b's components; a leading "." of b only counts at
    // the start of a path, and an absolute b replaces a.
    Model mb = model(b);
    Model joined;
    if (Path(b).is_absolute()) {
      joined = mb;
    } else {
      joined = ma;
      size_t skip = !a.empty() && !mb.empty() && mb[0].first == Kind::CurDir ? 1 : 0;
      joined.insert(joined.end(), mb.begin() + static_cast<long>(skip), mb.end());
    }
    ASSERT_EQ(parsed(p.join(b)), joined);

    PathBuf buf(a);
    bool popped = buf.pop();
    ASSERT_EQ(popped, has_parent);
    ASSERT_EQ(text(buf.as_path()), popped ? text(*p.parent()) : a);
  }
}

TEST(PathProperty, EqualityOrderAndHashFollowTheComponents) {
  Generator gen(3);
  std::hash<Path> hash;
  int equal_pairs = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    std::string a = gen.path(5);
    std::string b = gen.coin() ? gen.respell(a) : gen.path(5);
    SCOPED_TRACE(a + " | " + b);
    Model ma = model(a);
    Model mb = model(b);
    bool equal = ma == mb;
    equal_pairs += equal;
    ASSERT_EQ(Path(a) == Path(b), equal);
    ASSERT_EQ(Path(a) <=> Path(b), model_order(ma, mb));
    ASSERT_EQ(Path(a).components() == Path(b).components(), equal);
    if (equal) {
      ASSERT_EQ(hash(a), hash(b));
    }
    ASSERT_EQ(Path(a).starts_with(b),
              mb.size() <= ma.size() && Model(ma.begin(), ma.begin() + static_cast<long>(mb.size())) == mb);
    ASSERT_EQ(Path(a).ends_with(b),
              mb.size() <= ma.size() && Model(ma.end() - static_cast<long>(mb.size()), ma.end()) == mb);
  }
  // The respelt half of the pairs makes equal paths common.
  EXPECT_GT(equal_pairs, ROUNDS / 3);
}
