#include "cli/format/stats_text.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cli/format/bar_chart.h"
#include "cli/format/text_escape.h"
#include "cli/format/text_table.h"
#include "cli/format/time_writer.h"
#include "cli/time/iso_time.h"

namespace kelpalog {
namespace {

// Over a longer span the days give way to months, so that the summary stays a screen or two.
constexpr std::int64_t kMostDaysShown = 92;
constexpr std::size_t kBarWidth = 30;

std::string Number(std::int64_t value) {
  std::string text;
  AppendInteger(text, value);
  return text;
}

std::string Count(std::uint64_t value) {
  return Number(static_cast<std::int64_t>(value));
}

class StatsText final : public StatsReport {
 public:
  StatsText(const LocalZone& local_zone, bool raw_names, bool bars)
      : local_zone_(local_zone), raw_names_(raw_names), bars_(bars) {}

  void Write(const StatsTables& tables, Output& out) override {
    std::string text;
    AppendSummary(text, tables);
    AppendDirections(text, tables);
    const bool by_day =
        tables.days.empty() || tables.days.back().day - tables.days.front().day < kMostDaysShown;
    if (by_day) {
      AppendPeriods(text, "DAY", WithSilentDays(tables.days));
    } else {
      AppendPeriods(text, "MONTH", tables.months);
    }
    if (!by_day || tables.busiest_days.size() < tables.days.size()) {
      AppendPeriods(text, "BUSIEST DAY", tables.busiest_days, false);
    }
    AppendCorrespondents(text, tables);
    out.Write(text);
  }

 private:
  std::string Time(std::int32_t time) {
    if (time == 0) return "-";
    TimeWriter writer(local_zone_, TimeForm::kIso);
    char put[kPutRoom];
    return std::string(put, writer.Put(put, time));
  }

  std::string Zoned(std::string heading) const {
    return local_zone_ ? heading : heading + " (UTC)";
  }

  void AppendSummary(std::string& text, const StatsTables& tables) {
    std::uint64_t with_time = 0;
    for (const StatsRow& day : tables.days) with_time += day.tally.Items();
    text += "items         " + Count(tables.all.Items()) + " (" + Count(tables.all.in) + " in, " +
            Count(tables.all.out) + " out)\n";
    if (with_time != tables.all.Items()) {
      text += "without time  " + Count(tables.all.Items() - with_time) + '\n';
    }
    text += "first         " + Time(tables.all.first) + '\n';
    text += "last          " + Time(tables.all.last) + '\n';
  }

  static void AppendDirections(std::string& text, const StatsTables& tables) {
    TextTable table({"DIRECTION", "ITEMS", "MSGS", "KB"});
    for (const StatsRow& row : tables.directions) {
      table.AddRow({row.key, Count(row.tally.Items()), Number(row.tally.left_sum),
                    Number(row.tally.right_sum)});
    }
    table.AddRow({"all", Count(tables.all.Items()), Number(tables.all.left_sum),
                  Number(tables.all.right_sum)});
    text += '\n';
    table.AppendTo(text);
  }

  // Days between the first and the last with no items get rows of their own: a silent week
  // shows as a gap in the chart.
  static std::vector<StatsRow> WithSilentDays(const std::vector<StatsRow>& days) {
    std::vector<StatsRow> all;
    for (const StatsRow& row : days) {
      for (std::int64_t day = all.empty() ? row.day : all.back().day + 1; day < row.day; ++day) {
        all.push_back({DayKey(day), {}, day});
      }
      all.push_back(row);
    }
    return all;
  }

  void AppendPeriods(std::string& text, const std::string& heading,
                     const std::vector<StatsRow>& rows, bool chart = true) const {
    if (rows.empty()) return;
    std::uint64_t most = 0;
    for (const StatsRow& row : rows) most = std::max(most, row.tally.Items());
    TextTable table({Zoned(heading), "ITEMS", "IN", "OUT", "MSGS", "KB"});
    for (const StatsRow& row : rows) {
      const Tally& tally = row.tally;
      table.AddRow({row.key, Count(tally.Items()), Count(tally.in), Count(tally.out),
                    Number(tally.left_sum), Number(tally.right_sum)},
                   bars_ && chart ? Bar(tally.Items(), most, kBarWidth) : std::string());
    }
    text += '\n';
    table.AppendTo(text);
  }

  // The names after the --top ones in a row of their own, so that the rows add up to the total.
  void AppendCorrespondents(std::string& text, const StatsTables& tables) {
    const std::vector<StatsRow>& rows = tables.correspondents;
    if (rows.empty()) return;
    TextTable table({"CORRESPONDENT", "ITEMS", "IN", "OUT", "MSGS", "KB", "LAST"});
    for (const StatsRow& row : rows) {
      std::string name;
      AppendName(name, row.key, raw_names_);
      std::string cell;
      AppendTsvField(cell, name);
      const Tally& tally = row.tally;
      table.AddRow({std::move(cell), Count(tally.Items()), Count(tally.in), Count(tally.out),
                    Number(tally.left_sum), Number(tally.right_sum), Time(tally.last)});
    }
    if (tables.other_correspondents != 0) {
      const Tally& others = tables.others;
      table.AddRow({"and " + Count(tables.other_correspondents) + " more", Count(others.Items()),
                    Count(others.in), Count(others.out), Number(others.left_sum),
                    Number(others.right_sum), Time(others.last)});
    }
    text += '\n';
    table.AppendTo(text);
  }

  LocalZone local_zone_;
  bool raw_names_;
  bool bars_;
};

}  // namespace

std::unique_ptr<StatsReport> MakeStatsText(const LocalZone& local_zone, bool raw_names, bool bars) {
  return std::make_unique<StatsText>(local_zone, raw_names, bars);
}

}  // namespace kelpalog
