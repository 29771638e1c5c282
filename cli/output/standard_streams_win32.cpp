#include <windows.h>

#include "cli/output/console_output_win32.h"
#include "cli/output/standard_streams.h"

namespace kelpalog {

std::unique_ptr<Output> OpenStandardOutput() {
  return std::make_unique<HandleOutput>(GetStdHandle(STD_OUTPUT_HANDLE));
}

bool StandardOutputIsTerminal() {
  return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
}

std::size_t StandardOutputColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

// A process started with no standard input has none to read: taken as a console's.
bool StandardInputIsTerminal() {
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE || IsConsole(handle);
}

// The progress line redraws itself with VT escapes, which a console understands only once told
// to; a console that cannot be told gets no progress line.
bool StandardErrorIsTerminal() {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!IsConsole(handle) || !GetConsoleMode(handle, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool StandardOutputShowsColors() {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!IsConsole(handle) || !GetConsoleMode(handle, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void WriteStandardError(std::string_view text) {
  try {
    HandleOutput::WriteAll(GetStdHandle(STD_ERROR_HANDLE), text);
  } catch (const std::exception&) {
    // nowhere else to report to
  }
}

}  // namespace kelpalog
