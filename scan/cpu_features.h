#pragma once

namespace kelpa {

// Whether the processor has AVX2 and the system keeps its registers. False where there is no
// such thing to ask about.
bool CpuHasAvx2() noexcept;

// Whether the processor has SSSE3 (the byte shuffle). False where there is no such thing to ask
// about.
bool CpuHasSsse3() noexcept;

}  // namespace kelpa
