#pragma once

#include <cstddef>
#include <cstdint>

namespace kelpa {

// The host's information record. The module knows its first 20 bytes (on the 32-bit plug-in)
// and never touches anything past them.
struct PluginInfo {
  std::uint32_t size;  // set by the host; only read
  std::uint32_t version;
  std::uint32_t kind;
  const char* short_name;
  const char* description;
};

static_assert(offsetof(PluginInfo, size) == 0);
static_assert(offsetof(PluginInfo, version) == 4);
static_assert(offsetof(PluginInfo, kind) == 8);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(PluginInfo, short_name) == 12);
static_assert(offsetof(PluginInfo, description) == 16);
static_assert(sizeof(PluginInfo) == 20);
#endif

inline constexpr std::uint32_t kPluginInfoSize = 20;
inline constexpr std::uint32_t kPluginInterfaceVersion = 0x0102;
inline constexpr std::uint32_t kPluginKind = 1;

extern const char kShortName[];    // "Kelpa(Rus)"
extern const char kDescription[];  // "Plugin for Kelpa(Russian) log"

// Fills the record when the host says it holds at least 20 bytes; writes nothing otherwise.
bool GetPluginInfo(PluginInfo& info) noexcept;

}  // namespace kelpa
