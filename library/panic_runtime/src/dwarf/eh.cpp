// The exception-table reader. It runs inside the personality routine, for
// every frame an exception passes, so it reads forward once, allocates
// nothing and stops at the first record that starts past the address.

#include "panic_runtime/dwarf/eh.hpp"

namespace panic_runtime::dwarf::eh {

using vesh::Err;
using vesh::Ok;
using vesh::Result;
using vesh::u8;
using vesh::Unit;
using vesh::usize;

Result<usize, Unit> read_encoded_pointer(DwarfReader& reader, const EHContext& context, u8 encoding) {
  if (encoding == DW_EH_PE_omit) return Err(Unit{});

  // An aligned pointer is a whole word on its own: no base, no indirection.
  if (encoding == DW_EH_PE_aligned) {
    reader.align_to(sizeof(usize));
    return Ok(usize{reader.read<vesh::u64>()});
  }

  const u8* value_at = reader.ptr();
  usize value;
  switch (encoding & 0x0F) {
    case DW_EH_PE_absptr: value = reader.read<usize>(); break;
    case DW_EH_PE_uleb128: value = reader.read_uleb128(); break;
    case DW_EH_PE_udata2: value = reader.read<vesh::u16>(); break;
    case DW_EH_PE_udata4: value = reader.read<vesh::u32>(); break;
    case DW_EH_PE_udata8: value = reader.read<vesh::u64>(); break;
    case DW_EH_PE_sleb128: value = static_cast<usize>(reader.read_sleb128()); break;
    case DW_EH_PE_sdata2: value = static_cast<usize>(vesh::i64{reader.read<vesh::i16>()}); break;
    case DW_EH_PE_sdata4: value = static_cast<usize>(vesh::i64{reader.read<vesh::i32>()}); break;
    case DW_EH_PE_sdata8: value = static_cast<usize>(reader.read<vesh::i64>()); break;
    default: return Err(Unit{});
  }

  usize base;
  switch (encoding & 0x70) {
    case DW_EH_PE_absptr: base = 0; break;
    case DW_EH_PE_pcrel: base = reinterpret_cast<usize>(value_at); break;
    case DW_EH_PE_textrel: base = context.get_text_start(context.env); break;
    case DW_EH_PE_datarel: base = context.get_data_start(context.env); break;
    case DW_EH_PE_funcrel:
      if (context.func_start == 0) return Err(Unit{});
      base = context.func_start;
      break;
    default: return Err(Unit{});
  }
  // Unsigned addition wraps, which is what negative offsets need.
  usize result = base + value;

  if (encoding & DW_EH_PE_indirect) __builtin_memcpy(&result, reinterpret_cast<const void*>(result), sizeof result);
  return Ok(result);
}

Result<EHAction, Unit> find_eh_action(const u8* lsda, const EHContext& context) {
  if (lsda == nullptr) return Ok(EHAction::none());

  DwarfReader reader(lsda);
  const usize func_start = context.func_start;

  u8 lpad_base_encoding = reader.read<u8>();
  usize lpad_base = func_start;
  if (lpad_base_encoding != DW_EH_PE_omit)
    lpad_base = VORN_TRY(read_encoded_pointer(reader, context, lpad_base_encoding));

  // The type table belongs to the language's own matching, which this
  // runtime does not do: only its offset is in the way.
  u8 ttype_encoding = reader.read<u8>();
  if (ttype_encoding != DW_EH_PE_omit) (void)reader.read_uleb128();

  u8 call_site_encoding = reader.read<u8>();
  usize table_length = reader.read_uleb128();
  const u8* table_end = reader.ptr() + table_length;

  const usize ip = context.ip;
  while (reader.ptr() < table_end) {
    usize cs_start = VORN_TRY(read_encoded_pointer(reader, context, call_site_encoding));
    usize cs_len = VORN_TRY(read_encoded_pointer(reader, context, call_site_encoding));
    usize cs_lpad = VORN_TRY(read_encoded_pointer(reader, context, call_site_encoding));
    usize cs_action = reader.read_uleb128();
    // Records are sorted by start: none further on can cover ip.
    if (ip < func_start + cs_start) break;
    if (ip < func_start + cs_start + cs_len) {
      if (cs_lpad == 0) return Ok(EHAction::none());
      usize lpad = lpad_base + cs_lpad;
      return Ok(cs_action == 0 ? EHAction::cleanup(lpad) : EHAction::catch_(lpad));
    }
  }
  return Ok(EHAction::none());
}

}  // namespace panic_runtime::dwarf::eh
