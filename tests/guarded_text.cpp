/*
 * Places a copy of a text directly against an inaccessible page, so that a read past the guarded
 * end faults at once. The constructor maps writable pages, fills them and only then sets the
 * protections; the destructor releases the whole mapping. A failed mapping or protection call
 * aborts the process.
 */
#include "guarded_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kelpa::testing {
namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "GuardedText: %s failed\n", what);
  std::abort();
}

#ifdef _WIN32
std::size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}
unsigned char* MapReadWrite(std::size_t size) {
  void* p = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) Fail("VirtualAlloc");
  return static_cast<unsigned char*>(p);
}
void Protect(unsigned char* start, std::size_t size, bool readable) {
  DWORD previous;
  if (!VirtualProtect(start, size, readable ? PAGE_READONLY : PAGE_NOACCESS, &previous)) {
    Fail("VirtualProtect");
  }
}
void Unmap(unsigned char* start, std::size_t) {
  // MEM_RELEASE demands a size of 0 and frees the whole reservation.
  VirtualFree(start, 0, MEM_RELEASE);
}
#else
std::size_t PageSize() {
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}
unsigned char* MapReadWrite(std::size_t size) {
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) Fail("mmap");
  return static_cast<unsigned char*>(p);
}
void Protect(unsigned char* start, std::size_t size, bool readable) {
  if (mprotect(start, size, readable ? PROT_READ : PROT_NONE) != 0) Fail("mprotect");
}
void Unmap(unsigned char* start, std::size_t size) {
  munmap(start, size);
}
#endif

// Filler for the readable bytes around the text: not NUL, so an overrun does not stop early.
constexpr unsigned char kFiller = 0xFE;

}  // namespace

GuardedText::GuardedText(std::string_view bytes, Guard guard) : size_(bytes.size()) {
  // One inaccessible page, the readable pages that hold the text and its terminator, another
  // inaccessible page.
  const std::size_t page = PageSize();
  // Rounds up to whole pages: with 4096-byte pages, 79 bytes plus the terminator get 4096, and an
  // empty text still gets one page.
  const std::size_t readable = (size_ + 1 + page - 1) / page * page;
  mapping_size_ = readable + 2 * page;
  mapping_ = MapReadWrite(mapping_size_);
  unsigned char* const first_readable = mapping_ + page;
  std::memset(first_readable, kFiller, readable);
  // At the rear guard, 79 bytes start at 4096 - 80 = 4016, putting the terminator on the last
  // readable byte.
  unsigned char* const text =
      guard == Guard::kAfterTerminator ? first_readable + readable - (size_ + 1) : first_readable;
  // An empty view may hold a null pointer, which memcpy must not receive.
  if (size_ != 0) std::memcpy(text, bytes.data(), size_);
  text[size_] = kTerminator;
  // Comes after all writes, since from here on writing to the text faults too.
  Protect(mapping_, page, false);
  Protect(first_readable, readable, true);
  Protect(first_readable + readable, page, false);
  text_ = text;
}

GuardedText::~GuardedText() {
  Unmap(mapping_, mapping_size_);
}

}  // namespace kelpa::testing
