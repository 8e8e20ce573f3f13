// Strings from bytes and from UTF-16: checked, lossy, and decoded.

#include "pilv/borrow/cow.hpp"
#include "pilv/string.hpp"
#include "vesh/char_/decode.hpp"
#include "vesh/str_/converts.hpp"
#include "vesh/str_/lossy.hpp"

namespace pilv::string {

vesh::Result<String, FromUtf8Error> String::from_utf8(Vec<u8> bytes) {
  vesh::Result<vesh::str, vesh::str_::Utf8Error> checked = vesh::str_::from_utf8(bytes.as_slice());
  if (checked.is_err()) return vesh::Err(FromUtf8Error(std::move(bytes), checked.error_unchecked()));
  return vesh::Ok(String(std::move(bytes)));
}

borrow::Cow<vesh::str> String::from_utf8_lossy(vesh::Slice<const u8> bytes) {
  vesh::str_::lossy::Utf8LossyChunksIter chunks = vesh::str_::lossy::Utf8Lossy::from_bytes(bytes).chunks();
  vesh::Option<vesh::str_::lossy::Utf8LossyChunk> first = chunks.next();
  if (first.is_none()) return borrow::Cow<vesh::str>(vesh::str());
  if (first->valid.len() == bytes.len()) return borrow::Cow<vesh::str>(first->valid);
  // Broken sequences shrink to three bytes at most (one per U+FFFD), so the
  // input's length is room enough as a rule.
  String out = with_capacity(bytes.len());
  for (vesh::Option<vesh::str_::lossy::Utf8LossyChunk> chunk = std::move(first); chunk.is_some();
       chunk = chunks.next()) {
    out.push_str(chunk->valid);
    if (!chunk->broken.is_empty()) out.push_str("\xEF\xBF\xBD");
  }
  return borrow::Cow<vesh::str>(std::move(out));
}

borrow::Cow<vesh::str> String::from_utf8_lossy_owned(Vec<u8> bytes) {
  borrow::Cow<vesh::str> lossy = from_utf8_lossy(bytes.as_slice());
  if (lossy.is_owned()) return lossy;
  // Valid: the bytes themselves become the text.
  return borrow::Cow<vesh::str>(String(std::move(bytes)));
}

vesh::Result<String, FromUtf16Error> String::from_utf16(vesh::Slice<const u16> units) {
  String out = with_capacity(units.len());
  auto decoder = vesh::char_::decode_utf16(units);
  for (auto item = decoder.next(); item.is_some(); item = decoder.next()) {
    if (item->is_err()) return vesh::Err(FromUtf16Error{});
    out.push(item->value_unchecked());
  }
  return vesh::Ok(std::move(out));
}

}  // namespace pilv::string
