#include <windows.h>

#include "cli/output/colors_on_stop.h"

namespace kelpalog {
namespace {

// Runs on a thread of its own while the program's threads go on: the escape may land after a
// part of an item, whose colour it then ends. FALSE: the next handler, or the system's, ends
// the program.
BOOL WINAPI ResetOnControl(DWORD) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), kColorReset, sizeof kColorReset - 1, &written,
            nullptr);
  return FALSE;
}

}  // namespace

void ResetColorsOnStop() {
  SetConsoleCtrlHandler(ResetOnControl, TRUE);
}

}  // namespace kelpalog
