/*
 * Gathers a range with as many ReadFile calls as it takes, then puts the handle's file pointer
 * back.
 */
#include "cli/input/read_at_win32.h"

#include <algorithm>

#include "cli/base/win32_text.h"
#include "cli/input/byte_source.h"

namespace kelpalog {
namespace {

[[noreturn]] void Fail(const std::string& name, DWORD error) {
  throw InputError(name + ": " + ErrorText(error));
}

}  // namespace

std::size_t ReadFileAt(HANDLE handle, const std::string& name, std::uint64_t offset,
                       std::span<unsigned char> into) {
  LARGE_INTEGER was{};
  if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &was, FILE_CURRENT)) Fail(name, GetLastError());
  std::size_t have = 0;
  while (have < into.size()) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + have;
    // The 64-bit offset goes in as two halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    // ReadFile's count is a DWORD, so a longer span is read in pieces of at most 1 GiB.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size() - have, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle, into.data() + have, want, &got, &at)) {
      const DWORD error = GetLastError();
      // A read at an offset past the end can fail with this error instead of giving zero bytes.
      if (error != ERROR_HANDLE_EOF) Fail(name, error);
      got = 0;
    }
    if (got == 0) break;
    have += got;
  }
  if (!SetFilePointerEx(handle, was, nullptr, FILE_BEGIN)) Fail(name, GetLastError());
  return have;
}

}  // namespace kelpalog
