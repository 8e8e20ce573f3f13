// __vorn_try(f, data, exception): the catching frame.
//
// Calls f(data) and returns 0; when an exception unwinds out of f, the
// landing pad stores it in *exception and returns 1. The frame exists in
// assembly because its personality must be vorn_eh_personality and its one
// call-site record must catch (non-zero action) whatever reaches it: no C++
// construct gives a frame that. The personality hands the landing pad the
// exception pointer in %rax.

        .text
        .globl  __vorn_try
        .type   __vorn_try, @function
        .p2align 4
__vorn_try:
.Lvorn_try_begin:
        .cfi_startproc
        .cfi_personality 0x9b, DW.ref.vorn_eh_personality
        .cfi_lsda 0x1b, .Lvorn_try_lsda
        // %rbx keeps the out pointer across the call; the unwinder restores
        // it before the landing pad runs. The push also aligns the stack.
        pushq   %rbx
        .cfi_def_cfa_offset 16
        .cfi_offset %rbx, -16
        movq    %rdx, %rbx
        movq    %rdi, %rax
        movq    %rsi, %rdi
.Lvorn_try_call:
        call    *%rax
.Lvorn_try_call_end:
        xorl    %eax, %eax
        .cfi_remember_state
        popq    %rbx
        .cfi_def_cfa_offset 8
        ret
.Lvorn_try_landing_pad:
        .cfi_restore_state
        movq    %rax, (%rbx)
        movl    $1, %eax
        popq    %rbx
        .cfi_def_cfa_offset 8
        ret
        .cfi_endproc
        .size   __vorn_try, . - __vorn_try

// The exception table: landing pads relative to the function start, no type
// table, one call-site record in ULEB128 covering the call, action 1 (catch).
        .section .gcc_except_table,"a",@progbits
        .p2align 2
.Lvorn_try_lsda:
        .byte   0xff                    // landing-pad base: the function start
        .byte   0xff                    // no type table
        .byte   0x01                    // call sites in ULEB128
        .uleb128 .Lvorn_try_cs_end - .Lvorn_try_cs_begin
.Lvorn_try_cs_begin:
        .uleb128 .Lvorn_try_call - .Lvorn_try_begin
        .uleb128 .Lvorn_try_call_end - .Lvorn_try_call
        .uleb128 .Lvorn_try_landing_pad - .Lvorn_try_begin
        .uleb128 1
.Lvorn_try_cs_end:

// The personality's address, one word shared by every object of the shared
// object that names it, as compilers emit it for position-independent code.
        .hidden DW.ref.vorn_eh_personality
        .weak   DW.ref.vorn_eh_personality
        .section .data.rel.local.DW.ref.vorn_eh_personality,"awG",@progbits,DW.ref.vorn_eh_personality,comdat
        .p2align 3
        .type   DW.ref.vorn_eh_personality, @object
        .size   DW.ref.vorn_eh_personality, 8
DW.ref.vorn_eh_personality:
        .quad   vorn_eh_personality

        .section .note.GNU-stack,"",@progbits
