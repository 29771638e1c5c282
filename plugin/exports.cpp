// The four stdcall exports: each converts its arguments, calls one core routine with the
// module's state and widens the result to the full 32-bit register.
#include <windows.h>

#include <cstdint>

#include "plugin/module_state.h"
#include "plugin/plugin_info.h"
#include "plugin/readable_region.h"
#include "records/get_item.h"
#include "scan/test_block.h"
#include "timeconv/get_date_time.h"
#include "timeconv/platform.h"

extern "C" {

std::int32_t __stdcall GetDateTime(const unsigned char* pos) {
  // The host does not say where its text begins. The backward look for the line start stops at a
  // line feed or a NUL; failing both, it must still not leave readable memory. pos's page is
  // readable without asking; only a look that reaches its start asks the system how far the
  // readable region that holds pos goes back.
  return kelpa::GetDateTime(kelpa::PageStart(pos), &kelpa::ReadableRegionStart, pos,
                            kelpa::module_zone_settings, kelpa::SystemDateSource());
}

const unsigned char* __stdcall GetItem(const unsigned char* pos, kelpa::LogItem* item) {
  // The record's stamp line may start before pos (when the walk resumed inside a stamp line).
  // Looking back as far as pos's page needs no system query and covers all but a line that
  // also crosses into the page before.
  return kelpa::GetItem(kelpa::module_search_state, kelpa::module_zone_settings,
                        kelpa::SystemDateSource(), kelpa::PageStart(pos), pos, *item);
}

std::uint32_t __stdcall GetPluginInfo(kelpa::PluginInfo* info) {
  return kelpa::GetPluginInfo(*info) ? 1u : 0u;
}

std::uint32_t __stdcall TestBlock(const unsigned char* block) {
  return kelpa::TestBlock(block) ? 1u : 0u;
}

}  // extern "C"
