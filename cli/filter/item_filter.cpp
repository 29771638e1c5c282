#include "cli/filter/item_filter.h"

#include "cli/base/item_fields.h"
#include "cli/base/record_fields.h"
#include "cli/filter/name_match.h"
#include "cli/filter/record_grep.h"

namespace kelpalog {

bool Accepts(const Options& options, const RecordView& record) {
  const kelpa::LogItem& item = record.item;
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
  // kelpalog's reading matches the whole name; the plug-in's the 99 bytes the host keeps.
  if (options.name_matcher &&
      !options.name_matcher->Matches(options.as_plugin ? NameBytes(item) : WholeName(record))) {
    return false;
  }
  if (options.since || options.until) {
    if (item.time == 0) return false;  // no stamp: the item cannot be placed in time
    if (options.since && item.time < *options.since) return false;
    if (options.until && item.time > *options.until) return false;
  }
  // Last: the only test that reads more than the item.
  return !options.record_grep || options.record_grep->Matches(record.Bytes());
}

}  // namespace kelpalog
