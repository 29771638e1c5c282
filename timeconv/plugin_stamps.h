#pragma once

#include "timeconv/date_parts.h"
#include "timeconv/get_date_time.h"
#include "timeconv/stamp_converter.h"
#include "timeconv/stamp_hour_memo.h"

namespace kelpa {

// The host's conversion as a StampConverter: the year from today's month, the zone's fixed
// daylight-saving rule, and `memo` sharing one calendar computation among the stamps of an hour.
// All three must outlive it.
class PluginStamps {
 public:
  PluginStamps(const ZoneSettings& zone, DateSource today, StampHourMemo& memo) noexcept
      : zone_(zone), today_(today), memo_(memo) {}

  StampConverter Converter() noexcept { return StampConverter(&Convert, this); }

 private:
  static std::int32_t Convert(void* context, TextPos stamp) noexcept {
    const auto& self = *static_cast<const PluginStamps*>(context);
    return StampToCalendarSeconds(stamp, self.zone_, self.today_, self.memo_);
  }

  const ZoneSettings& zone_;
  DateSource today_;
  StampHourMemo& memo_;
};

}  // namespace kelpa
