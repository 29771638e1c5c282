#include "cli/format/stats_text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/format/bar_chart.h"
#include "cli/format/number_text.h"
#include "cli/format/text_escape.h"
#include "cli/format/text_table.h"
#include "cli/format/time_writer.h"
#include "cli/time/iso_time.h"

namespace kelpalog {
namespace {

// Over a longer span the days give way to months, so that the summary stays a screen or two.
constexpr std::int64_t kMostDaysShown = 92;
// The bars' longest: on a terminal as wide as there is room for, up to kWidestBar; elsewhere
// kBarWidth.
constexpr std::size_t kBarWidth = 30;
constexpr std::size_t kWidestBar = 60;

class StatsText final : public StatsReport {
 public:
  StatsText(const LocalZone& local_zone, bool raw_names, bool bars, std::size_t columns,
            bool for_terminal)
      : local_zone_(local_zone),
        raw_names_(raw_names),
        for_terminal_(for_terminal),
        bars_(bars),
        columns_(columns) {}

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
  // As the table of the items shows times: a space between the date and the time.
  std::string Time(std::int32_t time, TimeForm form = TimeForm::kTable) {
    if (time == 0) return "-";
    TimeWriter writer(local_zone_, form);
    char put[kPutRoom];
    return std::string(put, writer.Put(put, time));
  }

  // The bars' width after cells `cells_width` wide and two spaces: what the terminal leaves.
  std::size_t BarWidth(std::size_t cells_width) const {
    if (columns_ == 0) return kBarWidth;
    const std::size_t room = columns_ > cells_width + 2 ? columns_ - cells_width - 2 : 0;
    return std::min(room, kWidestBar);
  }

  // Marks a heading whose days or months are in UTC, which is the case when no local zone is set.
  std::string Zoned(std::string heading) const {
    return local_zone_ ? heading : heading + " (UTC)";
  }

  void AppendSummary(std::string& text, const StatsTables& tables) {
    std::uint64_t with_time = 0;
    for (const StatsRow& day : tables.days) with_time += day.tally.Items();
    text += "items         " + CountText(tables.all.Items()) + " (" + CountText(tables.all.in) +
            " in, " + CountText(tables.all.out) + " out)\n";
    if (with_time != tables.all.Items()) {
      text += "without time  " + CountText(tables.all.Items() - with_time) + '\n';
    }
    text += "first         " + Time(tables.all.first) + '\n';
    text += "last          " + Time(tables.all.last) + '\n';
  }

  static void AppendDirections(std::string& text, const StatsTables& tables) {
    TextTable table({"DIRECTION", "ITEMS", "MSGS", "KB"});
    for (const StatsRow& row : tables.directions) {
      table.AddRow({row.key, CountText(row.tally.Items()), NumberText(row.tally.left_sum),
                    NumberText(row.tally.right_sum)});
    }
    table.AddRow({"all", CountText(tables.all.Items()), NumberText(tables.all.left_sum),
                  NumberText(tables.all.right_sum)});
    text += '\n';
    table.AppendTo(text);
  }

  // Days between the first and the last with no items get rows of their own: a silent week
  // shows as a gap in the chart.
  static std::vector<StatsRow> WithSilentDays(const std::vector<StatsRow>& days) {
    std::vector<StatsRow> all;
    for (const StatsRow& row : days) {
      // Fills the gap before each row. With items on days 10 and 13, the first row starts at its
      // own day and adds nothing; the second starts at 11 and adds 11 and 12 with empty tallies.
      // The rows must come earliest first.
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
    const auto cells = [](const StatsRow& row) {
      const Tally& tally = row.tally;
      return std::vector<std::string>{row.key,
                                      CountText(tally.Items()),
                                      CountText(tally.in),
                                      CountText(tally.out),
                                      NumberText(tally.left_sum),
                                      NumberText(tally.right_sum)};
    };
    TextTable table({Zoned(heading), "ITEMS", "IN", "OUT", "MSGS", "KB"});
    for (const StatsRow& row : rows) table.AddRow(cells(row));
    const std::size_t bar_width = BarWidth(table.Width());
    if (bars_ && chart && bar_width != 0) {
      table = TextTable({Zoned(heading), "ITEMS", "IN", "OUT", "MSGS", "KB"});
      for (const StatsRow& row : rows) {
        table.AddRow(cells(row), Bar(row.tally.Items(), most, bar_width));
      }
    }
    text += '\n';
    table.AppendTo(text);
  }

  // The names after the --top ones in a row of their own, so that the rows add up to the total.
  // On a narrow terminal the last time goes without its offset, or, if the lines are still too
  // wide, is left out.
  void AppendCorrespondents(std::string& text, const StatsTables& tables) {
    if (tables.correspondents.empty()) return;
    enum class Last { kWhole, kWithoutOffset, kNone };
    for (const Last last : {Last::kWhole, Last::kWithoutOffset, Last::kNone}) {
      TextTable table = Correspondents(tables, [&](std::int32_t time) {
        return last == Last::kWhole           ? std::optional(Time(time))
               : last == Last::kWithoutOffset ? std::optional(Time(time, TimeForm::kWithoutOffset))
                                              : std::nullopt;
      });
      if (columns_ == 0 || table.Width() <= columns_ || last == Last::kNone) {
        text += '\n';
        table.AppendTo(text);
        return;
      }
    }
  }

  // `last` gives a time's cell, or none for no LAST column.
  template <typename LastCell>
  TextTable Correspondents(const StatsTables& tables, LastCell last) {
    std::vector<std::string> headings = {"CORRESPONDENT", "ITEMS", "IN", "OUT", "MSGS", "KB"};
    if (last(0)) headings.emplace_back("LAST");
    TextTable table(std::move(headings));
    const auto add = [&](std::string first, const Tally& tally) {
      std::vector<std::string> cells = {std::move(first),           CountText(tally.Items()),
                                        CountText(tally.in),        CountText(tally.out),
                                        NumberText(tally.left_sum), NumberText(tally.right_sum)};
      if (auto time = last(tally.last)) cells.push_back(std::move(*time));
      table.AddRow(std::move(cells));
    };
    for (const StatsRow& row : tables.correspondents) {
      std::string name;
      AppendName(name, row.key, raw_names_);
      std::string cell;
      AppendTsvField(cell, name, raw_names_ && for_terminal_);
      add(std::move(cell), row.tally);
    }
    if (tables.other_correspondents != 0) {
      add("and " + CountText(tables.other_correspondents) + " more", tables.others);
    }
    return table;
  }

  LocalZone local_zone_;
  bool raw_names_;
  bool for_terminal_;
  bool bars_;
  std::size_t columns_;  // the terminal's; 0: not known
};

}  // namespace

std::unique_ptr<StatsReport> MakeStatsText(const LocalZone& local_zone, bool raw_names, bool bars,
                                           std::size_t columns, bool for_terminal) {
  return std::make_unique<StatsText>(local_zone, raw_names, bars, columns, for_terminal);
}

}  // namespace kelpalog
