// bad_lsda_frame(f, data): calls f(data) in a frame whose exception table
// has a call-site format that does not exist, so its personality fails.
        .text
        .globl  bad_lsda_frame
        .type   bad_lsda_frame, @function
        .p2align 4
bad_lsda_frame:
.Lbegin:
        .cfi_startproc
        .cfi_personality 0x9b, DW.ref.vorn_eh_personality
        .cfi_lsda 0x1b, .Llsda
        subq    $8, %rsp
        .cfi_def_cfa_offset 16
        movq    %rdi, %rax
        movq    %rsi, %rdi
.Lcall:
        call    *%rax
.Lcall_end:
        addq    $8, %rsp
        .cfi_def_cfa_offset 8
        ret
        .cfi_endproc
        .size   bad_lsda_frame, . - bad_lsda_frame

        .section .gcc_except_table,"a",@progbits
.Llsda:
        .byte   0xff
        .byte   0xff
        .byte   0x05                    // no such value format
        .uleb128 .Lcs_end - .Lcs_begin
.Lcs_begin:
        .uleb128 .Lcall - .Lbegin
        .uleb128 .Lcall_end - .Lcall
        .uleb128 0
        .uleb128 0
.Lcs_end:

        .hidden DW.ref.vorn_eh_personality
        .weak   DW.ref.vorn_eh_personality
        .section .data.rel.local.DW.ref.vorn_eh_personality,"awG",@progbits,DW.ref.vorn_eh_personality,comdat
        .p2align 3
        .type   DW.ref.vorn_eh_personality, @object
        .size   DW.ref.vorn_eh_personality, 8
DW.ref.vorn_eh_personality:
        .quad   vorn_eh_personality

        .section .note.GNU-stack,"",@progbits
