#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/base/output.h"
#include "cli/format/item_writers.h"
#include "cli/format/name_budget.h"
#include "cli/format/name_counter.h"
#include "cli/format/tally.h"
#include "records/log_item.h"

namespace kelpalog {

// One row of a --stats table: what it groups, and the tally of its items.
struct StatsRow {
  std::string key;  // "in", "2025-12-28", "2025-12", or a name's CP866 bytes as the log has them
  Tally tally;
  std::int64_t day = 0;  // day rows: days since 1970-01-01 in the shown zone
  Tally incoming = {};   // day rows: the part of `tally` that came in
};

// Items by weekday (Monday first) and hour of the day, in the shown zone.
using HourByWeekday = std::array<std::array<std::uint64_t, 24>, 7>;

// Everything --stats answers with. Days and months are those of the shown zone (the stamps'
// zone, or UTC with --utc) and hold only items with a time.
struct StatsTables {
  Tally all;
  std::vector<StatsRow> directions;        // "in", then "out"
  std::vector<StatsRow> days;              // every day with items, earliest first
  std::vector<StatsRow> months;            // "YYYY-MM", every month with items, earliest first
  std::vector<StatsRow> busiest_days;      // the --top days of most items; ties: the earlier first
  std::vector<StatsRow> correspondents;    // the --top names of most items; ties: in byte order
  std::uint64_t other_correspondents = 0;  // the names after the --top ones
  Tally others;                            // and their items
  HourByWeekday hours{};                   // the items with a time, by weekday and hour
};

// "YYYY-MM-DD" of a day counted from 1970-01-01.
std::string DayKey(std::int64_t day);

// Tallies the items as they come, by direction, day and name, and makes the tables at the end.
// Names that --name takes for one (in another case, or with е for ё) are one correspondent,
// shown in the spelling of most items. Memory: that of the names' NameCounter (74 bytes and the
// name's length per distinct name, and 16 more at the end to group them), 1.3 KiB for the hours,
// and about 150 bytes per day with items.
//
// Every tally is a sum, a least or a greatest, and the names' tables come out the same whatever
// the order they were filled in: collectors that each took some of the items, on threads of their
// own, can be merged into the one that took them all.
class StatsCollector {
 public:
  // `names`: the budget its names' table draws on; past it, Add throws MemoryBoundStop with
  // `stop_message`.
  StatsCollector(const LocalZone& local_zone, std::shared_ptr<NameBudget> names,
                 std::string stop_message = {});
  explicit StatsCollector(const LocalZone& local_zone)
      : StatsCollector(local_zone, std::make_shared<NameBudget>()) {}
  // `name`: the item's name as the run reads it (the whole name, or the host's 99 bytes).
  void Add(const kelpa::LogItem& item, std::string_view name);
  // Adds what `other` tallied by direction, day and hour; not its names.
  void MergeTallies(const StatsCollector& other);
  // The names' table, for their groups to be made with other collectors' (OwnersTopGroups).
  // Counts the names still waiting first.
  const NameCounter& Names();
  // Once, after the last Add. `top`: how many correspondents and busiest days to list.
  StatsTables Finish(std::size_t top);
  // The same with the correspondents' groups given.
  StatsTables Finish(std::size_t top, NameCounter::Groups correspondents) const;

 private:
  struct DayTallies {
    Tally all;
    Tally incoming;
  };
  DayTallies& TallyOfDay(std::int32_t time);

  LocalZone local_zone_;
  Tally in_;
  Tally out_;
  std::map<std::int64_t, DayTallies> days_;  // by days since 1970-01-01 in the shown zone
  DayTallies* last_day_ = nullptr;           // items come in time order, mostly many to a day
  std::int64_t last_day_number_ = 0;
  OffsetSpan offset_{0, 0, 0};  // the last one looked up; UTC's 0 without a zone
  HourByWeekday hours_{};
  NameCounter names_;
};

// Writes the tables in one form: text for people, or rows for programs.
class StatsReport {
 public:
  virtual ~StatsReport() = default;
  virtual void Write(const StatsTables& tables, Output& out) = 0;
};

}  // namespace kelpalog
