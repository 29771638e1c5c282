#pragma once

#include <cstdint>

namespace host {

// What a host sees of one call: the whole result register, and whether the callee removed its
// own arguments so that the stack pointer is back where it was before the pushes.
struct CallResult {
  std::uint32_t eax = 0;
  bool stack_balanced = false;
};

// Calls a stdcall function with `count` 32-bit arguments, pushed last to first. The stack pointer
// is saved before the pushes, compared after the call and then restored, so a callee that removes
// the wrong number of bytes is reported instead of corrupting this frame.
inline CallResult CallStdcall(std::uintptr_t function, const std::uint32_t* args,
                              std::uint32_t count) {
  std::uint32_t eax = function;
  std::uint32_t before;
  std::uint32_t after;
  // The arguments are pushed from a register-held pointer: an %esp-relative operand would move
  // with every push. ebx, esi, edi and ebp survive a stdcall call; eax, ecx and edx do not.
  asm volatile(
      "movl %%esp, %[before]\n\t"
      "1:\n\t"
      "testl %%ecx, %%ecx\n\t"
      "jz 2f\n\t"
      "pushl -4(%%edx,%%ecx,4)\n\t"
      "decl %%ecx\n\t"
      "jmp 1b\n"
      "2:\n\t"
      "call *%%eax\n\t"
      "movl %%esp, %[after]\n\t"
      "movl %[before], %%esp\n\t"
      : "+a"(eax), "+c"(count), "+d"(args), [before] "=&S"(before), [after] "=&D"(after)
      :
      : "memory", "cc");
  return CallResult{eax, before == after};
}

}  // namespace host
