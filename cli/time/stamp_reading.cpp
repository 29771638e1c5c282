/*
 * Builds the converter that a walk reads its stamps with, filling just one of the two optionals
 * that WalkReading owns and taking the reading from it.
 */
#include "cli/time/stamp_reading.h"

namespace kelpalog {
namespace {

kelpa::Reading Choose(const ReadingChoice& choice, kelpa::StampHourMemo& memo,
                      std::optional<kelpa::PluginStamps>& plugin,
                      std::optional<ZonedStamps>& zoned) {
  if (choice.as_plugin) {
    plugin.emplace(choice.plugin_zone, kelpa::DateSource::Fixed(choice.today), memo);
    return {kelpa::RecordRule::kPlugin, plugin->Converter()};
  }
  // Without as_plugin the zone pointer is dereferenced here, so it must be set.
  zoned.emplace(*choice.zone, choice.anchor, choice.leeway, choice.years);
  return {kelpa::RecordRule::kNameLineShape, zoned->Converter()};
}

}  // namespace

// Choose fills memo_, plugin_ and zoned_, so they must stay declared before reading_.
WalkReading::WalkReading(const ReadingChoice& choice)
    : reading_(Choose(choice, memo_, plugin_, zoned_)) {}

}  // namespace kelpalog
