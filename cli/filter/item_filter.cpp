/*
 * Tests an item's direction, then its name, then its time, and rejects it at the first test it
 * fails.
 */
#include "cli/filter/item_filter.h"

#include "cli/base/item_fields.h"
#include "cli/filter/name_match.h"

namespace kelpalog {

bool Accepts(const Options& options, const kelpa::LogItem& item) {
  switch (options.direction) {
    case DirectionFilter::kAny:
      break;
    case DirectionFilter::kIn:
      if (item.direction != 'I') return false;
      break;
    case DirectionFilter::kOut:
      if (item.direction != 'O') return false;
      break;
  }
  if (options.name_matcher && !options.name_matcher->Matches(NameBytes(item))) return false;
  // Without a time bound, items with no stamp pass too.
  if (!options.since && !options.until) return true;
  if (item.time == 0) return false;  // no stamp: the item cannot be placed in time
  // Both bounds are inclusive: from 100 to 200, items at 100 and 200 pass.
  if (options.since && item.time < *options.since) return false;
  if (options.until && item.time > *options.until) return false;
  return true;
}

}  // namespace kelpalog
