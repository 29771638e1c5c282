#pragma once

#include <date/tz.h>

#include <chrono>
#include <string>
#include <type_traits>
#include <utility>

#include "cli/time/time_zone.h"

namespace kelpalog {

// A zone whose rules the date library knows: a tz database zone (`const date::time_zone*`) or a
// POSIX TZ string (`Posix::time_zone`, see posix_zone.h).
template <class Rules>
class RulesZone final : public TimeZone {
 public:
  RulesZone(Rules rules, std::string name) : rules_(std::move(rules)), name_(std::move(name)) {}

  OffsetSpan SpanAt(UnixSeconds utc) const override {
    const date::sys_info info = Get().get_info(date::sys_seconds{std::chrono::seconds{utc}});
    return {static_cast<std::int32_t>(info.offset.count()), info.begin.time_since_epoch().count(),
            info.end.time_since_epoch().count()};
  }

  UnixSeconds FromLocal(UnixSeconds local) const override {
    // For a skipped or repeated time `first` is what held just before the change.
    const date::local_info info = Get().get_info(date::local_seconds{std::chrono::seconds{local}});
    return local - info.first.offset.count();
  }

  std::string Name() const override { return name_; }

 private:
  const auto& Get() const {
    if constexpr (std::is_pointer_v<Rules>) {
      return *rules_;
    } else {
      return rules_;
    }
  }

  Rules rules_;
  std::string name_;
};

}  // namespace kelpalog
