/*
 * Lays a text out in pages of its own with one unreadable page after or before them, then makes
 * the text pages read-only. The copy has to come before the protection. text_ is set once every
 * step has succeeded, which is what ok() reports; region_ is kept from the allocation on for the
 * destructor.
 */
#include "guarded_text.h"

#include <windows.h>

#include <cstring>

namespace host {

GuardedText::GuardedText(std::string_view bytes, Guard guard) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const std::size_t page = system.dwPageSize;
  const std::size_t text_bytes = bytes.size() + 1;  // with the terminator
  // Rounds up: with 4096-byte pages, 4096 text bytes plus the terminator take two pages.
  const std::size_t text_pages = (text_bytes + page - 1) / page;

  auto* region = static_cast<unsigned char*>(
      VirtualAlloc(nullptr, (text_pages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (region == nullptr) return;
  region_ = region;

  unsigned char* text_pages_start = guard == Guard::kBeforeStart ? region + page : region;
  unsigned char* guard_page = guard == Guard::kBeforeStart ? region : region + text_pages * page;
  unsigned char* text = guard == Guard::kBeforeStart ? text_pages_start : guard_page - text_bytes;
  std::memcpy(text, bytes.data(), bytes.size());
  text[bytes.size()] = 0;

  DWORD old;
  if (!VirtualProtect(guard_page, page, PAGE_NOACCESS, &old) ||
      !VirtualProtect(text_pages_start, text_pages * page, PAGE_READONLY, &old)) {
    return;
  }
  text_ = text;
}

GuardedText::~GuardedText() {
  if (region_ != nullptr) VirtualFree(region_, 0, MEM_RELEASE);
}

}  // namespace host
