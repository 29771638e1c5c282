#include "scan/cpu_features.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#define KELPA_X86 1
#else
#define KELPA_X86 0
#endif

namespace kelpa {

// Asked of the processor directly rather than through the compiler's run-time library, whose
// check brings a load-time constructor and a table of every processor model into the plug-in.
bool CpuHasAvx2() noexcept {
#if KELPA_X86
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned kOsSavesState = 1u << 27;  // OSXSAVE: xgetbv can be asked
  constexpr unsigned kAvx = 1u << 28;
  if ((ecx & (kOsSavesState | kAvx)) != (kOsSavesState | kAvx)) return false;
  unsigned saved_low = 0, saved_high = 0;
  __asm__("xgetbv" : "=a"(saved_low), "=d"(saved_high) : "c"(0));
  constexpr unsigned kXmmAndYmm = 0x6;  // the system keeps both halves of the AVX registers
  if ((saved_low & kXmmAndYmm) != kXmmAndYmm) return false;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned kAvx2 = 1u << 5;
  return (ebx & kAvx2) != 0;
#else
  return false;
#endif
}

bool CpuHasSsse3() noexcept {
#if KELPA_X86
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned kSsse3 = 1u << 9;
  return (ecx & kSsse3) != 0;
#else
  return false;
#endif
}

}  // namespace kelpa
