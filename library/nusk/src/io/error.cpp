// The text forms of io::Error.

#include "nusk/io/error.hpp"

#include "nusk/sys/unix/os.hpp"
#include "pilv/string.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"

namespace nusk::io {

using namespace vesh::literals;
namespace fmt = vesh::fmt;

// The Os and Simple texts are written as a request of their own on the
// caller's sink, so the caller's width and alignment never split or pad
// them; a Custom object gets the caller's formatter and decides itself.
fmt::Result Error::display(fmt::Formatter& f) const {
  switch (tag_) {
    case Tag::Os: {
      pilv::String detail = sys::unix::os::error_string(code_);
      return fmt::write(f.buf(), "{} (os error {})"_f, detail, code_);
    }
    case Tag::Simple:
      return fmt::write(f.buf(), "{}"_f, as_str(kind_));
    case Tag::Custom:
      break;
  }
  return custom_->error.display(f);
}

fmt::Result Error::debug(fmt::Formatter& f) const {
  switch (tag_) {
    case Tag::Os:
      return f.debug_struct("Os")
          .field("code", code_)
          .field("kind", sys::unix::decode_error_kind(code_))
          .field("message", sys::unix::os::error_string(code_))
          .finish();
    case Tag::Simple:
      return f.debug_tuple("Kind").field(kind_).finish();
    case Tag::Custom:
      break;
  }
  return custom_->debug(f);
}

}  // namespace nusk::io
