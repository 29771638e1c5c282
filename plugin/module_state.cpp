/*
 * Holds the mutable search state that successive GetItem calls share, beside constant zone
 * settings.
 */
#include "plugin/module_state.h"

#include "timeconv/zone_settings.h"

namespace kelpa {

SearchState module_search_state;
const ZoneSettings module_zone_settings = LoadZoneSettings();

}  // namespace kelpa
