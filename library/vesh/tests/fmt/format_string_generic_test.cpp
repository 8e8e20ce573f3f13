// Format strings written inside generic code: function templates, member
// functions of class templates, generic lambdas and constant expressions.
// Each form must compile, link and write under both compilers, and the
// string is still parsed during compilation there.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"

using namespace vesh;
using namespace vesh::literals;
using test_support::StringSink;

namespace {

template <class T>
std::string show(const T& v) {
  StringSink sink;
  EXPECT_TRUE(fmt::write(sink, "<{:>3}>"_f, v).is_ok());
  // The driver's path too: the record is built from the same literal.
  EXPECT_TRUE(fmt::write(fmt::WriteRef(sink), fmt::format_args("[{}]"_f, v)).is_ok());
  return sink.text;
}

template <class T>
struct Labelled {
  T value;
  std::string render() const {
    StringSink sink;
    EXPECT_TRUE(fmt::write(sink, "value={}"_f, value).is_ok());
    return sink.text;
  }
  // A member template of a class template, the most dependent form.
  template <class U>
  std::string with(const U& other) const {
    StringSink sink;
    EXPECT_TRUE(fmt::write(sink, "{}+{}"_f, value, other).is_ok());
    return sink.text;
  }
  fmt::Result display(fmt::Formatter& f) const { return fmt::write(f, "L({})"_f, value); }
};

// The record's shape read in constant expressions, through a template.
template <class T>
constexpr usize pieces_of_template() {
  using Fs = std::remove_cvref_t<decltype("a{}b{:?}c"_f)>;
  return Fs::piece_count + sizeof(T) * 0;
}
static_assert(pieces_of_template<int>() == 3);
static_assert("{}{1:>2$}"_f.placeholder_count == 2);
static_assert("{:>4}"_f.has_specs && !"{}"_f.has_specs);
constexpr const auto& literal_at_namespace_scope = "x{}y"_f;
static_assert(literal_at_namespace_scope.pieces_data()[1] == str("y"));
constexpr auto generic_entry_count = [](auto) { return "{0}{0:?}{1}"_f.entry_count; };
static_assert(generic_entry_count(0) == 3);

}  // namespace

TEST(FormatStringGeneric, FunctionTemplate) {
  EXPECT_EQ(show(7), "<  7>[7]");
  EXPECT_EQ(show(str("ab")), "< ab>[ab]");
}

TEST(FormatStringGeneric, MembersOfClassTemplates) {
  Labelled<int> l{4};
  EXPECT_EQ(l.render(), "value=4");
  EXPECT_EQ(l.with(str("x")), "4+x");
  EXPECT_EQ(show(l), "<L(4)>[L(4)]");
}

TEST(FormatStringGeneric, GenericLambda) {
  auto twice = [](const auto& v) {
    StringSink sink;
    EXPECT_TRUE(fmt::write(sink, "{0}{0}"_f, v).is_ok());
    return sink.text;
  };
  EXPECT_EQ(twice(1), "11");
  EXPECT_EQ(twice(U'é'), "éé");
}
