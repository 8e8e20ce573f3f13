// Calls that take bytes take text as its bytes: every kind of text through
// every writer of the library, the way generic code reaches them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fake_streams.hpp"
#include "nusk/io/box_write.hpp"
#include "nusk/io/buf_reader.hpp"
#include "nusk/io/buf_writer.hpp"
#include "nusk/io/cursor.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/line_writer.hpp"
#include "pilv/fmt/format.hpp"
#include "pilv/string.hpp"

using fake::FakeWriter;
using fake::text_of;
using vesh::u8;
using namespace vesh::literals;

namespace {

// Every kind of text once, through `put` (write_all or write of a writer),
// and what the writer must end up with.
template <class Put>
void put_every_text(Put&& put) {
  std::string std_string = "std|";
  std::string_view view = "view|";
  pilv::String owned("owned|");
  vesh::str str = "str|";
  const char* c_string = "c|";
  const char unterminated[3] = {'a', 'b', 'c'};
  char early[8] = "ab";
  std::vector<char> chars = {'v', '|'};
  pilv::Vec<u8> bytes = fake::vec_of("|vec|");
  const u8 raw[] = {'r', 'a', 'w', '\n'};
  put("literal|");
  put(std_string);
  put(std::string("temporary|"));
  put(view);
  put(owned);
  put(str);
  put(c_string);
  put(unterminated);
  put(early);
  put(chars);
  put(bytes);
  put(raw);
}
const std::string EVERY_TEXT = "literal|std|temporary|view|owned|str|c|abcabv||vec|raw\n";

}  // namespace

TEST(TextAsBytes, EveryWriterTakesEveryKindOfText) {
  auto all_through = [](auto& w) {
    put_every_text([&](auto&& text) { ASSERT_TRUE(w.write_all(text).is_ok()); });
  };

  FakeWriter plain;
  all_through(plain);
  EXPECT_EQ(plain.text, EVERY_TEXT);

  FakeWriter behind_ref;
  nusk::io::WriteRef ref(behind_ref);
  all_through(ref);
  EXPECT_EQ(behind_ref.text, EVERY_TEXT);

  FakeWriter behind_buffer;
  {
    nusk::io::BufWriter<FakeWriter&> w(8, behind_buffer);
    all_through(w);
  }
  EXPECT_EQ(behind_buffer.text, EVERY_TEXT);

  FakeWriter behind_lines;
  {
    nusk::io::LineWriter<FakeWriter&> w(8, behind_lines);
    all_through(w);
  }
  EXPECT_EQ(behind_lines.text, EVERY_TEXT);

  nusk::io::Cursor<pilv::Vec<u8>> cursor{pilv::Vec<u8>()};
  all_through(cursor);
  EXPECT_EQ(text_of(cursor.get_ref().as_slice()), EVERY_TEXT);

  nusk::io::BoxWrite boxed = nusk::io::BoxWrite::new_(FakeWriter());
  all_through(boxed);
  EXPECT_EQ(boxed.downcast<FakeWriter>()->text, EVERY_TEXT);

  pilv::Vec<u8> appended;
  nusk::io::WriteRef to_vec(appended);
  all_through(to_vec);
  EXPECT_EQ(text_of(appended.as_slice()), EVERY_TEXT);
}

// The library's own writers take text in `write` too; a writer whose
// `write` takes a plain Slice gets text through write_all only.
TEST(TextAsBytes, TheLibrarysWritersTakeTextInWrite) {
  auto each_write = [](auto& w) {
    put_every_text([&](auto&& text) {
      auto n = w.write(text);
      ASSERT_TRUE(n.is_ok());
      EXPECT_EQ(n.value_unchecked(), vesh::ByteSlice(text).len());
    });
  };

  FakeWriter behind_buffer;
  {
    nusk::io::BufWriter<FakeWriter&> w(64, behind_buffer);
    each_write(w);
  }
  EXPECT_EQ(behind_buffer.text, EVERY_TEXT);

  nusk::io::Cursor<pilv::Vec<u8>> cursor{pilv::Vec<u8>()};
  each_write(cursor);
  EXPECT_EQ(text_of(cursor.get_ref().as_slice()), EVERY_TEXT);

  FakeWriter behind_ref;
  nusk::io::WriteRef ref(behind_ref);
  each_write(ref);
  EXPECT_EQ(behind_ref.text, EVERY_TEXT);
}

TEST(TextAsBytes, SlicesAndCursorsOverText) {
  nusk::io::IoSlice bufs[] = {nusk::io::IoSlice("vec"), nusk::io::IoSlice(std::string_view("tored"))};
  FakeWriter w({}, true);
  ASSERT_TRUE(w.write_all_vectored(bufs).is_ok());
  EXPECT_EQ(w.text, "vectored");

  // A cursor made from text reads its bytes, line by line.
  nusk::io::Cursor text("one\ntwo\n");
  static_assert(std::is_same_v<decltype(text), nusk::io::Cursor<vesh::Slice<const u8>>>);
  pilv::String line;
  ASSERT_TRUE(text.read_line(line).is_ok());
  EXPECT_EQ(line, "one\n");
  std::string owned = "x,y";
  nusk::io::Cursor<vesh::Slice<const u8>> from_std(owned);
  pilv::Vec<u8> field;
  ASSERT_TRUE(from_std.read_until(',', field).is_ok());
  EXPECT_EQ(text_of(field.as_slice()), "x,");
}

// A temporary's text lives until the call returns, so writers take it
// straight from the expression that makes it.
TEST(TextAsBytes, TemporaryTextGoesStraightIn) {
  FakeWriter w;
  ASSERT_TRUE(w.write_all(std::string("std ")).is_ok());
  ASSERT_TRUE(w.write_all(std::to_string(42)).is_ok());
  ASSERT_TRUE(w.write_all(pilv::String(" owned")).is_ok());
  ASSERT_TRUE(w.write_all(pilv::fmt::format(" {:>3}"_f, 7)).is_ok());
  EXPECT_EQ(w.text, "std 42 owned   7");
}
