#pragma once

#include "records/search_state.h"
#include "timeconv/date_parts.h"

namespace kelpa {

// The module's two pieces of lasting state. The search start is null from the load on; the zone
// settings are read by a load-time initialiser, before DllMain, and never again.
extern SearchState module_search_state;
extern const ZoneSettings module_zone_settings;

}  // namespace kelpa
