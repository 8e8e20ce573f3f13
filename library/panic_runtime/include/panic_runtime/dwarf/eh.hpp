// The reader of a function's language-specific data area (LSDA): given the
// instruction address of a frame, it tells what the frame wants done with an
// exception passing through it.
//
//   using namespace panic_runtime::dwarf::eh;
//   EHContext ctx{ip, func_start, &text_base, &data_base, env};
//   vesh::Result<EHAction, vesh::Unit> action = find_eh_action(lsda, ctx);
//   // EHAction::none(), cleanup(landing pad), catch_(landing pad), or Err on a malformed table
//
// Only the header and the call-site table are read: the first record that
// covers the address decides, a landing pad of 0 means nothing to do there,
// action 0 is a cleanup and any other action a catch. Type tables and action
// records are never interpreted, so a C++ frame's `catch (int)` is a catch
// here like any other. A missing record means "nothing to do", not
// "terminate".
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "panic_runtime/dwarf/dwarf_reader.hpp"

namespace panic_runtime::dwarf::eh {

// Pointer encodings of exception tables: the low four bits give the value's
// format, bits 4 to 6 its base, bit 7 an indirection.
inline constexpr vesh::u8 DW_EH_PE_omit = 0xFF;
inline constexpr vesh::u8 DW_EH_PE_absptr = 0x00;

inline constexpr vesh::u8 DW_EH_PE_uleb128 = 0x01;
inline constexpr vesh::u8 DW_EH_PE_udata2 = 0x02;
inline constexpr vesh::u8 DW_EH_PE_udata4 = 0x03;
inline constexpr vesh::u8 DW_EH_PE_udata8 = 0x04;
inline constexpr vesh::u8 DW_EH_PE_sleb128 = 0x09;
inline constexpr vesh::u8 DW_EH_PE_sdata2 = 0x0A;
inline constexpr vesh::u8 DW_EH_PE_sdata4 = 0x0B;
inline constexpr vesh::u8 DW_EH_PE_sdata8 = 0x0C;

inline constexpr vesh::u8 DW_EH_PE_pcrel = 0x10;
inline constexpr vesh::u8 DW_EH_PE_textrel = 0x20;
inline constexpr vesh::u8 DW_EH_PE_datarel = 0x30;
inline constexpr vesh::u8 DW_EH_PE_funcrel = 0x40;
inline constexpr vesh::u8 DW_EH_PE_aligned = 0x50;

inline constexpr vesh::u8 DW_EH_PE_indirect = 0x80;

// What the reader needs to know about the frame. The two base callbacks are
// called only when an encoding asks for them, with `env` as argument.
struct EHContext {
  vesh::usize ip;          // inside the instruction that was executing
  vesh::usize func_start;  // start of the function's region
  vesh::usize (*get_text_start)(void* env);
  vesh::usize (*get_data_start)(void* env);
  void* env;
};

struct EHAction {
  enum class Kind : vesh::u8 { None, Cleanup, Catch, Terminate };

  Kind kind;
  vesh::usize landing_pad;  // 0 unless kind is Cleanup or Catch

  static constexpr EHAction none() { return {Kind::None, 0}; }
  static constexpr EHAction cleanup(vesh::usize lpad) { return {Kind::Cleanup, lpad}; }
  static constexpr EHAction catch_(vesh::usize lpad) { return {Kind::Catch, lpad}; }
  static constexpr EHAction terminate() { return {Kind::Terminate, 0}; }

  friend constexpr bool operator==(const EHAction&, const EHAction&) = default;
};

// The action for `context.ip`; Err when the table is malformed (an encoding
// that does not exist, a function-relative value without a function start).
// A null `lsda` means the frame has nothing to do.
VORN_EXPORT vesh::Result<EHAction, vesh::Unit> find_eh_action(const vesh::u8* lsda, const EHContext& context);

// Reads one pointer in `encoding` at the reader's cursor. Err for "omit", for
// a format or base that does not exist, and for a function-relative value
// when the function start is 0.
VORN_EXPORT vesh::Result<vesh::usize, vesh::Unit> read_encoded_pointer(DwarfReader& reader, const EHContext& context,
                                                                       vesh::u8 encoding);

}  // namespace panic_runtime::dwarf::eh
