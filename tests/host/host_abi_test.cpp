// A host program for the plug-in: loads ZUN_Kelpa_Rus.dll from its own folder, as the host
// application does, and checks what a host relies on. Modes:
//   (none)                      all checks; one line each, then "N passed, M failed"
//   --tz-check SECONDS DAYLIGHT the module's zone settings under the TZ that ctest sets
//   --tz-check system           the same for a TZ value that must be refused
//   --show [FILE]               prints what a host sees, and TestBlock's answer for FILE
#include <cstdio>
#include <cstring>

#include "check.h"
#include "checks.h"
#include "timeconv/zone_settings.h"

namespace {

int RunAllChecks() {
  using namespace host;
  BeginSection("load");
  Plugin plugin;
  if (!Check(plugin.Load(), "LoadLibraryA(\"ZUN_Kelpa_Rus.dll\"), the four exports by name")) {
    return Summary();
  }
  // The module read its settings at load from this same environment.
  const kelpa::ZoneSettings zone = kelpa::LoadZoneSettings();
  ItemCaller items(plugin, zone);
  CheckReload(plugin, items);  // first: it needs the first GetItem call after the first load
  CheckExports(plugin);
  CheckCallingConvention(plugin, items);
  CheckPluginInfo(plugin);
  CheckMainIcon(plugin);
  CheckTestBlock(plugin);
  CheckGetDateTime(plugin, zone);
  CheckGetItemWalks(items, zone);
  BeginSection("stack");
  CheckEqual(plugin.unbalanced_calls(), 0, "calls that left the stack pointer moved");
  plugin.Unload();
  return Summary();
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  host::ReportFaultsAsFailures();
  if (argc >= 2 && std::strcmp(argv[1], "--show") == 0) {
    return host::Show(argc >= 3 ? argv[2] : nullptr);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--tz-check") == 0) {
    return host::RunTzCheck(argc - 2, argv + 2);
  }
  return RunAllChecks();
}
