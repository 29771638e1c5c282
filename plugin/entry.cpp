// The module's entry routine, in place of the C runtime's start-up code, which the DLL does not
// link: nothing of a C or C++ runtime runs inside the host's process.
#include <windows.h>

namespace {

using Initialiser = void (*)();

}  // namespace

// The load-time initialisers (the zone settings among them), as the linker lays them out: a
// leading -1, the entries, then a null. Lower priority numbers sort towards the end, so they run
// from the last entry back, as the C runtime runs them.
extern "C" Initialiser __CTOR_LIST__[];

extern "C" BOOL WINAPI PluginEntry(HINSTANCE, DWORD notice, LPVOID) {
  if (notice == DLL_PROCESS_ATTACH) {
    Initialiser* last = __CTOR_LIST__ + 1;
    while (*last != nullptr) ++last;
    while (--last != __CTOR_LIST__) (*last)();
  }
  // Every notice is accepted: there is nothing to set up per thread and nothing to release.
  return TRUE;
}
