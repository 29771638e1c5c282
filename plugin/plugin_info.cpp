#include "plugin/plugin_info.h"

namespace kelpa {

// One copy each for the life of the module: the host keeps these pointers until it unloads us.
const char kShortName[] = "Kelpa(Rus)";
const char kDescription[] = "Plugin for Kelpa(Russian) log";

bool GetPluginInfo(PluginInfo& info) noexcept {
  if (info.size < kPluginInfoSize) return false;
  info.version = kPluginInterfaceVersion;
  info.kind = kPluginKind;
  info.description = kDescription;
  info.short_name = kShortName;
  return true;
}

}  // namespace kelpa
