#include <windows.h>

#include <cstdint>

#include "plugin/readable_region.h"

namespace kelpa {
namespace {

bool IsReadable(const MEMORY_BASIC_INFORMATION& region) {
  constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  return region.State == MEM_COMMIT && (region.Protect & kReadable) != 0 &&
         (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0;
}

// A text's first line rarely spans more than a region or two; the cap keeps one call cheap.
constexpr int kMaxRegionsBack = 16;

}  // namespace

TextPos ReadableRegionStart(TextPos pos) noexcept {
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(pos, &region, sizeof region) == 0) return pos;
  auto start = static_cast<TextPos>(region.BaseAddress);
  for (int i = 0; i < kMaxRegionsBack && start != nullptr; ++i) {
    if (VirtualQuery(start - 1, &region, sizeof region) == 0 || !IsReadable(region)) break;
    start = static_cast<TextPos>(region.BaseAddress);
  }
  return start;
}

TextPos PageStart(TextPos pos) noexcept {
  constexpr std::uintptr_t kPageSize = 4096;  // the x86 page: the unit of protection
  const auto address = reinterpret_cast<std::uintptr_t>(pos);
  return pos - (address & (kPageSize - 1));
}

}  // namespace kelpa
