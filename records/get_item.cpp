// The record walk in the host's reading: the plug-in's GetItem, and the same walk remembering.
#include "records/get_item.h"

#include "records/record_walk.h"
#include "timeconv/get_date_time.h"

namespace kelpa {
namespace {

// The host's reading: its record rule, the year from today's month and the zone's fixed rule.
// `today` is taken by reference: a copy of it here makes the compiler weigh the walk otherwise,
// and the plug-in's code changes with it.
struct HostReading {
  static constexpr RecordRule kRule = RecordRule::kPlugin;
  static std::int32_t Seconds(TextPos stamp, SearchState& state, const ZoneSettings& zone,
                              const DateSource& today) noexcept {
    return StampToCalendarSeconds(stamp, zone, today, state.stamp_hour);
  }
};
using HostWalk = RecordWalk<HostReading, const ZoneSettings&, DateSource>;

}  // namespace

TextPos GetItem(SearchState& state, const ZoneSettings& zone, DateSource today, TextPos text_start,
                TextPos pos, LogItem& item) noexcept {
  if (*pos == kTerminator) return nullptr;
#if defined(__SSE2__)
  if (TextAheadScan::Covers(pos)) {
    return HostWalk::GetItemWith(TextAheadScan(pos), state, zone, today, text_start, pos, item);
  }
#endif
  return HostWalk::GetItemWith(CheckedScan(), state, zone, today, text_start, pos, item);
}

TextPos GetItemRemembering(SearchState& state, SearchMemo& memo, const ZoneSettings& zone,
                           DateSource today, TextPos text_start, TextPos pos,
                           LogItem& item) noexcept {
  // Never opened by a name line, under the host's rule.
  return WalkRemembering(memo, pos, [&](const auto& scan) noexcept {
    return HostWalk::GetItemWith(scan, state, zone, today, text_start, pos, item);
  });
}

}  // namespace kelpa
