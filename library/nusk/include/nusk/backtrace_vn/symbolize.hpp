// Turning code addresses of the running process into symbols: function
// names and, where debug information exists, source files and lines, one
// symbol per inlined function at the address.
//
//   using namespace nusk::backtrace_vn;
//   auto guard = nusk::sys_common::backtrace::lock();
//   resolve_unsynchronized(address, [](const symbolize::Symbol& s) {
//     s.name();        // Option<SymbolName>: "{}" demangled, "{:#}" without hash
//     s.filename_raw(); s.lineno();
//   });
//
// The object that holds the address is found among the objects loaded
// when the first resolution ran (objects loaded later are not known); it
// is mapped and parsed once, and the four most recently used objects stay
// ready. An address that is a return address (a frame's `ip`) is looked up
// one byte back, inside the call; 0 stays 0. Nothing is reported on
// failure: an address without a symbol produces no callback.
//
// Not synchronised: callers hold the backtrace lock
// (nusk/sys_common/backtrace.hpp), as the library itself does.
#pragma once

#include <type_traits>

#include "demangle/demangle.hpp"
#include "nusk/backtrace_vn/backtrace.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace nusk::backtrace_vn::symbolize {

// A raw symbol name with its text and, when it is a mangled name, the
// demangled form.
class SymbolName {
 public:
  // Vorn names are demangled by either of their schemes, C++ names through
  // the C++ runtime; other text is shown as it is.
  VORN_EXPORT explicit SymbolName(vesh::Slice<const vesh::u8> bytes);

  vesh::Slice<const vesh::u8> as_bytes() const { return bytes_; }
  // The text, when the bytes are UTF-8.
  vesh::Option<vesh::str> as_str() const { return text_; }

  // The demangled name ("{:#}" leaves out the hash of a Vorn name), or the
  // bytes with each broken sequence shown as U+FFFD.
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  vesh::Slice<const vesh::u8> bytes_;
  vesh::Option<vesh::str> text_;
  vesh::Option<demangle::Demangle> demangled_;
};

class Symbol {
 public:
  enum class Kind : vesh::u8 { Frame, Symtab };

  // From debug information: the address inside the object, the location
  // when known, the name when known.
  static Symbol frame(void* addr, vesh::Option<vesh::Slice<const vesh::u8>> file, vesh::u32 line, vesh::u32 column,
                      vesh::Option<vesh::Slice<const vesh::u8>> name) {
    return Symbol(Kind::Frame, addr, file, line, column, name);
  }
  // From the symbol table: a name only.
  static Symbol symtab(vesh::Slice<const vesh::u8> name) {
    return Symbol(Kind::Symtab, nullptr, vesh::None, 0, 0, vesh::Some(name));
  }

  Kind kind() const { return kind_; }
  vesh::Option<SymbolName> name() const {
    if (name_.is_none()) return vesh::None;
    return SymbolName(*name_);
  }
  vesh::Option<void*> addr() const {
    if (kind_ != Kind::Frame) return vesh::None;
    return addr_;
  }
  vesh::Option<vesh::Slice<const vesh::u8>> filename_raw() const { return file_; }
  vesh::Option<vesh::u32> lineno() const {
    if (kind_ != Kind::Frame || line_ == 0) return vesh::None;
    return line_;
  }
  vesh::Option<vesh::u32> colno() const {
    if (kind_ != Kind::Frame || column_ == 0) return vesh::None;
    return column_;
  }

  // "Symbol { name: ..., addr: 0x..., lineno: 12 }", each field only when present.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  Symbol(Kind kind, void* addr, vesh::Option<vesh::Slice<const vesh::u8>> file, vesh::u32 line, vesh::u32 column,
         vesh::Option<vesh::Slice<const vesh::u8>> name)
      : kind_(kind), addr_(addr), file_(file), line_(line), column_(column), name_(name) {}

  Kind kind_;
  void* addr_;
  vesh::Option<vesh::Slice<const vesh::u8>> file_;
  vesh::u32 line_;
  vesh::u32 column_;
  vesh::Option<vesh::Slice<const vesh::u8>> name_;
};

namespace detail {
// `address` is already the one to look up (a return address less one).
VORN_EXPORT void resolve_erased(void* address, void* data, void (*each)(void* data, const Symbol& symbol));
}  // namespace detail

}  // namespace nusk::backtrace_vn::symbolize

namespace nusk::backtrace_vn {

// The address a return address is looked up at: one byte back, inside the
// call instruction, except for 0.
inline void* adjust_ip(void* ip) {
  return ip == nullptr ? ip : reinterpret_cast<void*>(reinterpret_cast<vesh::usize>(ip) - 1);
}

// Every symbol of a frame, innermost inlined function first.
template <class F>
  requires std::is_invocable_v<F&, const symbolize::Symbol&>
void resolve_frame_unsynchronized(const Frame& frame, F&& callback) {
  symbolize::detail::resolve_erased(adjust_ip(frame.ip()), static_cast<void*>(&callback),
                                    [](void* data, const symbolize::Symbol& s) {
                                      (*static_cast<std::remove_reference_t<F>*>(data))(s);
                                    });
}

// The same for a return address taken from elsewhere.
template <class F>
  requires std::is_invocable_v<F&, const symbolize::Symbol&>
void resolve_unsynchronized(void* addr, F&& callback) {
  symbolize::detail::resolve_erased(adjust_ip(addr), static_cast<void*>(&callback),
                                    [](void* data, const symbolize::Symbol& s) {
                                      (*static_cast<std::remove_reference_t<F>*>(data))(s);
                                    });
}

}  // namespace nusk::backtrace_vn
