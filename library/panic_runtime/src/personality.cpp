// The personality routine. It is a pure function of its arguments and the
// read-only exception table, so any number of threads may unwind at once.

#include "panic_runtime/personality.hpp"

#include "panic_runtime/dwarf/eh.hpp"

namespace {

using panic_runtime::dwarf::eh::EHAction;
using panic_runtime::dwarf::eh::EHContext;
using vesh::u8;
using vesh::usize;

usize text_start(void* env) { return _Unwind_GetTextRelBase(static_cast<_Unwind_Context*>(env)); }
usize data_start(void* env) { return _Unwind_GetDataRelBase(static_cast<_Unwind_Context*>(env)); }

}  // namespace

extern "C" _Unwind_Reason_Code vorn_eh_personality(int version, _Unwind_Action actions, _Unwind_Exception_Class,
                                                   _Unwind_Exception* exception, _Unwind_Context* context) {
  if (version != 1) return _URC_FATAL_PHASE1_ERROR;

  const u8* lsda = static_cast<const u8*>(_Unwind_GetLanguageSpecificData(context));
  int ip_before_instruction = 0;
  usize ip = _Unwind_GetIPInfo(context, &ip_before_instruction);
  // A return address points after the call; the call itself is what the
  // call-site table covers.
  if (ip_before_instruction == 0) ip -= 1;
  EHContext eh_context{ip, _Unwind_GetRegionStart(context), &text_start, &data_start, context};

  auto found = panic_runtime::dwarf::eh::find_eh_action(lsda, eh_context);
  if (found.is_err()) return _URC_FATAL_PHASE1_ERROR;
  const EHAction action = found.value_unchecked();

  if (actions & _UA_SEARCH_PHASE) {
    switch (action.kind) {
      case EHAction::Kind::None:
      case EHAction::Kind::Cleanup: return _URC_CONTINUE_UNWIND;
      case EHAction::Kind::Catch: return _URC_HANDLER_FOUND;
      case EHAction::Kind::Terminate: return _URC_FATAL_PHASE1_ERROR;
    }
  } else {
    switch (action.kind) {
      case EHAction::Kind::None: return _URC_CONTINUE_UNWIND;
      case EHAction::Kind::Cleanup:
      case EHAction::Kind::Catch:
        _Unwind_SetGR(context, __builtin_eh_return_data_regno(0), reinterpret_cast<_Unwind_Word>(exception));
        _Unwind_SetGR(context, __builtin_eh_return_data_regno(1), 0);
        _Unwind_SetIP(context, action.landing_pad);
        return _URC_INSTALL_CONTEXT;
      case EHAction::Kind::Terminate: return _URC_FATAL_PHASE2_ERROR;
    }
  }
  return _URC_FATAL_PHASE1_ERROR;
}
