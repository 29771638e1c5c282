/*
 * Sends buffered output to a Win32 handle, as raw bytes or, for a console, as UTF-16. The kind of
 * handle is settled once in the constructor, and Send follows it for each flushed piece. The
 * static WriteAll goes past the buffer and asks about the handle on each call.
 */
#include "cli/output/console_output_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "cli/base/win32_text.h"

namespace kelpalog {
namespace {

[[noreturn]] void FailWrite(DWORD error) {
  // ERROR_NO_DATA: the pipe is being closed; Wine says ERROR_PIPE_NOT_CONNECTED of a pipe whose
  // reader has closed it. Each means the reader has gone.
  if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) {
    throw ClosedPipe();
  }
  throw OutputError("writing the output: " + ErrorText(error));
}

void WriteBytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so a larger size is cut to 1 GiB rounds before the cast.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) FailWrite(GetLastError());
    bytes.remove_prefix(written);
  }
}

void WriteConsoleUnits(HANDLE handle, std::u16string_view units) {
  // Older consoles refuse long writes; a chunk never ends between the two halves of a pair.
  constexpr std::size_t kChunk = 8192;
  while (!units.empty()) {
    std::size_t chunk = std::min(units.size(), kChunk);
    // With 10000 units left and a high surrogate at index 8191, this round sends 8191 units and
    // the pair goes whole in the next.
    if (chunk < units.size() && units[chunk - 1] >= 0xD800 && units[chunk - 1] <= 0xDBFF) --chunk;
    DWORD written = 0;
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    std::wstring wide(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(chunk));
    // A call that writes nothing counts as a failure, since the loop would otherwise never
    // advance.
    if (!WriteConsoleW(handle, wide.data(), static_cast<DWORD>(chunk), &written, nullptr) ||
        written == 0) {
      FailWrite(GetLastError());
    }
    units.remove_prefix(written);
  }
}

}  // namespace

bool IsConsole(void* handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

HandleOutput::HandleOutput(void* handle) : handle_(handle), console_(IsConsole(handle)) {}

void HandleOutput::Send(std::string_view bytes) {
  if (!console_) {
    WriteBytes(handle_, bytes);
    return;
  }
  wide_.clear();
  // A flush can end inside a UTF-8 sequence, so the converter is a member and Finish is not called
  // here.
  converter_.Convert(bytes, wide_);
  WriteConsoleUnits(handle_, wide_);
}

void HandleOutput::WriteAll(void* handle, std::string_view bytes) {
  if (!IsConsole(handle)) {
    WriteBytes(handle, bytes);
    return;
  }
  Utf8ToUtf16 converter;
  std::u16string wide;
  converter.Convert(bytes, wide);
  // No more bytes follow in this call, so a sequence left incomplete at the end is settled now.
  converter.Finish(wide);
  WriteConsoleUnits(handle, wide);
}

}  // namespace kelpalog
