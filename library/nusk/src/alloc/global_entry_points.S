// The global allocator entry points `__vorn_alloc`, `__vorn_dealloc`,
// `__vorn_realloc`, `__vorn_alloc_zeroed`.
//
// Each is one direct jump to the default allocator, whatever the compiler's
// optimisation level: the arguments are already in place, so the jump costs
// nothing, and the hidden local names keep it off the PLT.

        .text

.macro VORN_FORWARD name, target
        .globl \name
        .type \name, @function
        .p2align 4
\name:
        .cfi_startproc
        jmp \target
        .cfi_endproc
        .size \name, . - \name
.endm

VORN_FORWARD __vorn_alloc, vorn_vdl_alloc_local
VORN_FORWARD __vorn_dealloc, vorn_vdl_dealloc_local
VORN_FORWARD __vorn_realloc, vorn_vdl_realloc_local
VORN_FORWARD __vorn_alloc_zeroed, vorn_vdl_alloc_zeroed_local

        .section .note.GNU-stack, "", @progbits
