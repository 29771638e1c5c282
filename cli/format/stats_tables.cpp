/*
 * Sums items by direction, day, hour and name, then lays the sums out as tables. Add feeds all of
 * them item by item; Finish makes the months from the days in date order and the busiest days from
 * a sorted copy. Collectors that shared out the items are joined by MergeTallies, while their
 * names are grouped outside and given to the second Finish.
 */
#include "cli/format/stats_tables.h"

#include <algorithm>

#include "cli/base/item_fields.h"
#include "cli/time/iso_time.h"
#include "cli/time/zone_time.h"

namespace kelpalog {
namespace {

// Days since 1970-01-01, rounded down also before it.
std::int64_t DayOf(UnixSeconds seconds) {
  // Plain division rounds toward zero and would put second -1 in day 0; here (-1 - 86399) / 86400
  // = -1, and -86401 gives -2.
  return seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
}

std::vector<StatsRow> BusiestDays(const std::vector<StatsRow>& days, std::size_t top) {
  std::vector<StatsRow> busiest(days);
  const auto busier = [](const StatsRow& a, const StatsRow& b) {
    return a.tally.Items() != b.tally.Items() ? a.tally.Items() > b.tally.Items() : a.day < b.day;
  };
  const std::size_t kept = std::min(top, busiest.size());
  // Only the kept places are put in order, and kept never exceeds the number of days, so a large
  // top stays in range.
  std::partial_sort(busiest.begin(), busiest.begin() + static_cast<std::ptrdiff_t>(kept),
                    busiest.end(), busier);
  busiest.resize(kept);
  return busiest;
}

}  // namespace

std::string DayKey(std::int64_t day) {
  char put[kPutRoom];
  IsoUtcWriter writer('T', false);
  // "YYYY-MM-DDT00:00:00" without its time of day.
  const char* end = writer.Put(put, day * 86400);
  // The 9 is the length of T00:00:00, which leaves 10 of the 19 characters.
  return std::string(put, static_cast<std::size_t>(end - put) - 9);
}

StatsCollector::StatsCollector(const LocalZone& local_zone, std::shared_ptr<NameBudget> names,
                               std::string stop_message)
    : local_zone_(local_zone), names_(std::move(names), std::move(stop_message)) {}

void StatsCollector::Add(const kelpa::LogItem& item, std::string_view name) {
  (item.direction == 'I' ? in_ : out_).Add(item);
  // A time of 0 means none: the item still counts in its direction and under its name, but in no
  // day or hour.
  if (item.time != 0) {
    DayTallies& day = TallyOfDay(item.time);
    day.all.Add(item);
    if (item.direction == 'I') day.incoming.Add(item);
  }
  Tally one;
  one.Add(item);
  names_.Add(name, one);
}

void StatsCollector::MergeTallies(const StatsCollector& other) {
  in_.Merge(other.in_);
  out_.Merge(other.out_);
  for (const auto& [day, tallies] : other.days_) {
    // Makes an empty day first when only the other collector has it.
    DayTallies& mine = days_[day];
    mine.all.Merge(tallies.all);
    mine.incoming.Merge(tallies.incoming);
  }
  for (std::size_t weekday = 0; weekday < hours_.size(); ++weekday) {
    for (std::size_t hour = 0; hour < hours_[weekday].size(); ++hour) {
      hours_[weekday][hour] += other.hours_[weekday][hour];
    }
  }
}

const NameCounter& StatsCollector::Names() {
  names_.Flush();
  return names_;
}

// The item's day in the shown zone, whose hour and weekday are counted on the way. The zone's
// offset is looked up again only when the time leaves the span it holds for, and the last day's
// tally kept at hand.
StatsCollector::DayTallies& StatsCollector::TallyOfDay(std::int32_t time) {
  // offset_ starts as an empty span, which holds no time, so with a zone the first item looks it
  // up. Without one the offset stays 0.
  if (local_zone_ != nullptr && (time < offset_.begin || time >= offset_.end)) {
    offset_ = local_zone_->SpanAt(time);
  }
  const UnixSeconds local = UnixSeconds{time} + offset_.east;
  const std::int64_t day = DayOf(local);
  const auto hour = static_cast<std::size_t>((local - day * 86400) / 3600);  // [0, 23]
  // The 10 keeps the sum positive and puts Monday at 0: day 0 gives 10 % 7 = 3, and day -1 gives
  // (-1 + 10) % 7 = 2, a Wednesday.
  const auto weekday = static_cast<std::size_t>((day % 7 + 10) % 7);  // [0, 6]; 1970-01-01: Thu
  ++hours_[weekday][hour];
  if (last_day_ == nullptr || day != last_day_number_) {
    // A std::map does not move its entries when others are added, so the pointer stays good.
    last_day_ = &days_[day];
    last_day_number_ = day;
  }
  return *last_day_;
}

StatsTables StatsCollector::Finish(std::size_t top) {
  return Finish(top, Names().TopGroups(top));
}

StatsTables StatsCollector::Finish(std::size_t top, NameCounter::Groups groups) const {
  StatsTables tables;
  tables.all = in_;
  tables.all.Merge(out_);
  tables.directions = {{"in", in_}, {"out", out_}};
  for (const auto& [day, tallies] : days_) {
    const Tally& tally = tallies.all;
    std::string key = DayKey(day);
    std::string month = key.substr(0, key.size() - 3);
    // days_ runs in date order, so a month's days stand together and comparing with the last month
    // is enough. The key 2025-12-28 less 3 characters is 2025-12.
    if (tables.months.empty() || tables.months.back().key != month) {
      tables.months.push_back({std::move(month), {}});
    }
    tables.months.back().tally.Merge(tally);
    tables.days.push_back({std::move(key), tally, day, tallies.incoming});
  }
  tables.busiest_days = BusiestDays(tables.days, top);
  for (auto& [name, tally] : groups.top) tables.correspondents.push_back({std::move(name), tally});
  tables.other_correspondents = groups.other_count;
  tables.others = groups.others;
  tables.hours = hours_;
  return tables;
}

}  // namespace kelpalog
