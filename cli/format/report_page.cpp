/*
 * Turns the gathered tables into one HTML page by building a fragment of markup for each key of
 * the template and putting them all in, in a single pass. Write() drives it: the day rows become
 * periods, the periods become SVG bars, and the other tables become table rows or list items. Text
 * that comes from the log or the notes is escaped as its fragment is built, because the filling
 * step copies fragments as they are. A separate check, which uses none of this, tells from a
 * file's first bytes whether it is already an HTML page.
 */
#include "cli/format/report_page.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/format/number_text.h"
#include "cli/format/report_template.h"
#include "cli/format/text_escape.h"
#include "cli/format/time_writer.h"
#include "cli/time/iso_time.h"

namespace kelpalog {
namespace {

// The charts' coordinates: each period a slot kSlot wide holding a bar kBar wide, and the
// tallest bar kChartHeight high, in the SVG's own units (the page stretches them to its width).
constexpr std::int64_t kSlot = 10;
// Narrower than kSlot, which leaves a gap of 2 units between neighbouring bars.
constexpr std::int64_t kBar = 8;
constexpr std::int64_t kChartHeight = 1000;
// Silent stretches listed before the rest are only counted.
constexpr std::size_t kMostSilentShown = 100;

// Indexed by the first index of HourByWeekday, so its order must stay that of the table's rows,
// Monday first.
constexpr std::array<std::string_view, 7> kWeekdays = {"Mon", "Tue", "Wed", "Thu",
                                                       "Fri", "Sat", "Sun"};

// Text as HTML shows it, in an element or in a quoted attribute.
void AppendHtml(std::string& out, std::string_view text) {
  // One pass over the input, never over the output: the ampersand of an entity just written is not
  // escaped a second time.
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

std::string Html(std::string_view text) {
  std::string out;
  AppendHtml(out, text);
  return out;
}

// A number's cell, with its value for sorting.
void AppendNumberCell(std::string& out, std::int64_t value) {
  const std::string number = NumberText(value);
  out += "<td data-v=\"" + number + "\">" + number + "</td>";
}

// Without directions the in and out cells are left out, as in the totals, whose rows are
// themselves the directions. A caller's other rows must pass the same choice, or their columns no
// longer line up.
void AppendTallyCells(std::string& out, const Tally& tally, bool with_directions = true) {
  AppendNumberCell(out, static_cast<std::int64_t>(tally.Items()));
  if (with_directions) {
    AppendNumberCell(out, static_cast<std::int64_t>(tally.in));
    AppendNumberCell(out, static_cast<std::int64_t>(tally.out));
  }
  AppendNumberCell(out, tally.left_sum);
  AppendNumberCell(out, tally.right_sum);
}

// One bar of the charts: a period's key and what came in and went out of the measure charted.
struct Period {
  std::string key;
  std::int64_t in = 0;
  std::int64_t out = 0;
};

// A sum as a bar's length: a damaged record's negative number adds nothing.
std::int64_t Bar(std::int64_t value) {
  return std::max<std::int64_t>(value, 0);
}

// How long a period's key is: "YYYY-MM-DD", "YYYY-MM" or "YYYY".
constexpr std::size_t kDayKey = 10;
constexpr std::size_t kMonthKey = 7;
constexpr std::size_t kYearKey = 4;

// The charts' periods: every day from the first to the last, or months over a longer span, or
// years over more than kMostDaysCharted months, so that the page stays small. `measure` picks
// the left (messages) or right (KB) sum.
template <typename Measure>
std::vector<Period> Periods(const std::vector<StatsRow>& days, Measure measure) {
  // Needs the rows in ascending order of day, one for each day: the span is read from the first
  // and the last, and the gaps are found between neighbours.
  std::vector<Period> periods;
  if (days.empty()) return periods;
  // A difference, not a count: 400 days in a row give 399 and are still charted by day, 401 give
  // 400 and go by month. Years take over from a difference of 12000.
  const std::int64_t span = days.back().day - days.front().day;
  const bool by_day = span < kMostDaysCharted;
  const std::size_t key_length = by_day                         ? kDayKey
                                 : span < kMostDaysCharted * 30 ? kMonthKey
                                                                : kYearKey;
  std::int64_t next_day = days.front().day;
  for (const StatsRow& row : days) {
    const std::int64_t in = Bar(measure(row.incoming));
    // What did not come in counts as out, so only the incoming part needs a tally of its own. Each
    // part is cut at zero separately, which keeps the heights in Chart() from going negative.
    const std::int64_t out = Bar(measure(row.tally) - measure(row.incoming));
    if (by_day) {
      // Days without a row get an empty period, so that a bar's place stays true to its date:
      // after day 5, a row for day 8 first adds days 6 and 7.
      for (; next_day < row.day; ++next_day) periods.push_back({DayKey(next_day)});
      periods.push_back({row.key, in, out});
      next_day = row.day + 1;
      continue;
    }
    // Shortening the day's key gives the period's: "2024-03-17" becomes "2024-03" or "2024". As
    // the days ascend, the rows of one period are neighbours, and comparing with the last key is
    // enough to group them.
    const std::string key = row.key.substr(0, key_length);
    if (periods.empty() || periods.back().key != key) periods.push_back({key});
    periods.back().in += in;
    periods.back().out += out;
  }
  return periods;
}

// Both directions are scaled by the largest sum of the two, so the busiest period fills the whole
// height. With a largest sum of 200, a period of 50 in and 150 out gets heights of 250 and 750.
std::string Chart(const std::vector<Period>& periods, std::string_view unit) {
  std::int64_t most = 0;
  for (const Period& period : periods) most = std::max(most, period.in + period.out);
  std::string svg;
  std::int64_t x = 0;
  for (const Period& period : periods) {
    // An empty period draws nothing but still takes its slot below. The check also guards the
    // divisions: the parts are never negative, so a sum other than zero means that `most` is above
    // zero.
    if (period.in + period.out != 0) {
      const std::int64_t in_height = period.in * kChartHeight / most;
      const std::int64_t out_height = period.out * kChartHeight / most;
      svg += "<g data-period=\"" + period.key + "\"><title>" + period.key + ": " +
             NumberText(period.in) + " in, " + NumberText(period.out) + " out " +
             std::string(unit) + "</title>";
      const auto rect = [&](char kind, std::int64_t y, std::int64_t height, std::int64_t value) {
        if (value == 0) return;
        svg += "<rect class=\"";
        svg += kind;
        svg += "\" x=\"" + NumberText(x) + "\" y=\"" + NumberText(y) + "\" width=\"" +
               NumberText(kBar) + "\" height=\"" + NumberText(std::max<std::int64_t>(height, 2)) +
               "\" data-v=\"" + NumberText(value) + "\"/>";
      };
      // SVG's y grows downwards, so a bar starts at its top edge. Incoming stands on the base line
      // and outgoing on top of it: heights of 250 and 750 start at 750 and 0.
      rect('i', kChartHeight - in_height, in_height, period.in);
      rect('o', kChartHeight - in_height - out_height, out_height, period.out);
      svg += "</g>\n";
    }
    x += kSlot;
  }
  return svg;
}

std::string HoursChart(const HourByWeekday& hours) {
  std::uint64_t most = 0;
  for (const auto& day : hours) most = std::max(most, *std::max_element(day.begin(), day.end()));
  std::string svg;
  for (std::size_t weekday = 0; weekday < hours.size(); ++weekday) {
    for (std::size_t hour = 0; hour < hours[weekday].size(); ++hour) {
      const std::uint64_t items = hours[weekday][hour];
      svg += "<rect x=\"" + CountText(hour) + "\" y=\"" + CountText(weekday) +
             "\" width=\".92\" height=\".92\" data-n=\"" + CountText(items) + "\"";
      // An hour without items is left to the page's style. This also keeps the division below from
      // a zero `most` when the whole table is empty.
      if (items == 0) {
        svg += " class=\"none\"";
      } else {
        // From a faint .15 for the quietest hour to 1 for the busiest.
        const auto opacity = static_cast<int>(15 + 85 * (static_cast<double>(items) / most));
        // The value is in hundredths and at least 15, so a point before its two digits makes the
        // fraction: 10 items where the busiest hour has 40 give 36, written ".36". Only 100 needs
        // the separate "1".
        svg += " fill-opacity=\"";  // [.15, 1]
        svg += opacity >= 100 ? std::string("1") : '.' + NumberText(opacity);
        svg += '"';
      }
      svg += "><title>" + std::string(kWeekdays[weekday]) + " " + (hour < 10 ? "0" : "") +
             CountText(hour) + ":00: " + CountText(items) + " items</title></rect>\n";
    }
  }
  return svg;
}

class ReportPage final : public StatsReport {
 public:
  ReportPage(const LocalZone& local_zone, const GatheredNotes* notes)
      : local_zone_(local_zone), notes_(notes) {}

  void Write(const StatsTables& tables, Output& out) override {
    // Both lists come from the same rows and differ only in the sum measured, so they have the
    // same periods in the same order. The width, the unit and the first and last keys can
    // therefore be taken from the messages alone.
    const auto messages = Periods(tables.days, [](const Tally& t) { return t.left_sum; });
    const auto kilobytes = Periods(tables.days, [](const Tally& t) { return t.right_sum; });
    std::int64_t most_messages = 0;
    std::int64_t most_kilobytes = 0;
    for (const Period& p : messages) most_messages = std::max(most_messages, p.in + p.out);
    for (const Period& p : kilobytes) most_kilobytes = std::max(most_kilobytes, p.in + p.out);
    // Periods() does not say which unit it chose; the length of its first key tells. With no days
    // at all the page speaks of days.
    const std::size_t key_length = messages.empty() ? kDayKey : messages.front().key.size();
    const std::string_view period = key_length == kDayKey     ? "day"
                                    : key_length == kMonthKey ? "month"
                                                              : "year";
    // Each value goes into the page as it stands, so text from outside must have passed through
    // Html() by now. The chart's width is at least one slot, so it is not zero when there are no
    // periods.
    const std::pair<std::string_view, std::string> fills[] = {
        {"SPAN", Span(tables.all)},
        {"ZONE", Html(ZoneName())},
        {"TOTALS", Totals(tables)},
        {"PERIOD", std::string(period)},
        {"CHART_WIDTH", NumberText(std::max<std::int64_t>(
                            static_cast<std::int64_t>(messages.size()) * kSlot, kSlot))},
        {"MESSAGES_CHART", Chart(messages, "messages")},
        {"KILOBYTES_CHART", Chart(kilobytes, "KB")},
        {"MOST_MESSAGES", NumberText(most_messages)},
        {"MOST_KILOBYTES", NumberText(most_kilobytes)},
        {"FIRST_PERIOD", messages.empty() ? "-" : messages.front().key},
        {"LAST_PERIOD", messages.empty() ? "-" : messages.back().key},
        {"HOURS_CHART", HoursChart(tables.hours)},
        {"CORRESPONDENTS", Correspondents(tables)},
        {"OTHER_CORRESPONDENTS", OtherCorrespondents(tables)},
        {"BUSIEST_DAYS", BusiestDays(tables)},
        {"SILENT_DAYS", SilentDays(tables.days)},
        {"READING", Reading(tables)},
        {"NOTES", Notes()},
    };
    out.Write(Filled(ReportTemplate(), fills));
  }

 private:
  // The template with each {{KEY}} replaced by its fill; a key without one stays as it is.
  template <std::size_t N>
  static std::string Filled(std::string_view page,
                            const std::pair<std::string_view, std::string> (&fills)[N]) {
    // The search goes on only in what is left of the template, never in a fill: a correspondent's
    // name that happens to read "{{NOTES}}" stays that text.
    std::string text;
    for (;;) {
      const std::size_t open = page.find("{{");
      const std::size_t close = page.find("}}", open);
      if (open == std::string_view::npos || close == std::string_view::npos) break;
      text += page.substr(0, open);
      const std::string_view key = page.substr(open + 2, close - open - 2);
      const auto fill = std::find_if(std::begin(fills), std::end(fills),
                                     [key](const auto& pair) { return pair.first == key; });
      text += fill != std::end(fills) ? std::string_view(fill->second)
                                      : page.substr(open, close + 2 - open);
      page.remove_prefix(close + 2);
    }
    text += page;
    return text;
  }

  std::string ZoneName() const { return local_zone_ ? local_zone_->Name() : "UTC"; }

  std::string Time(std::int32_t time, TimeForm form = TimeForm::kTable) const {
    // A stamp of zero stands for no time, and is not shown as a date.
    if (time == 0) return "-";
    TimeWriter writer(local_zone_, form);
    char put[kPutRoom];
    return std::string(put, writer.Put(put, time));
  }

  std::string Span(const Tally& all) const {
    if (!all.HasTime()) return "no items with a time";
    return Html(Time(all.first, TimeForm::kWithoutOffset)) + " to " +
           Html(Time(all.last, TimeForm::kWithoutOffset));
  }

  static std::string Totals(const StatsTables& tables) {
    std::string rows;
    for (const StatsRow& row : tables.directions) {
      rows += "<tr><td>" + row.key + "</td>";
      AppendTallyCells(rows, row.tally, false);
      rows += "</tr>\n";
    }
    rows += "<tr><th>all</th>";
    AppendTallyCells(rows, tables.all, false);
    rows += "</tr>";
    return rows;
  }

  std::string Correspondents(const StatsTables& tables) const {
    std::string rows;
    for (const StatsRow& row : tables.correspondents) {
      std::string name;
      // The name is first put in its printable form and only then escaped for HTML; the other way
      // round, the first step would work on entities instead of the name's own characters.
      AppendName(name, row.key, false);
      // The last column sorts by the stamp's number in data-v, not by the text shown.
      rows += "<tr><td class=\"name\">" + Html(name) + "</td>";
      AppendTallyCells(rows, row.tally);
      rows += "<td data-v=\"" + NumberText(row.tally.last) + "\">" + Html(Time(row.tally.last)) +
              "</td></tr>\n";
    }
    return rows;
  }

  static std::string OtherCorrespondents(const StatsTables& tables) {
    if (tables.other_correspondents == 0) return {};
    std::string row = "<tr><td>and " + CountText(tables.other_correspondents) + " more</td>";
    AppendTallyCells(row, tables.others);
    // The empty cell fills the column of last times, which the rest has no single value for, and
    // keeps the row as wide as those of Correspondents().
    return row + "<td></td></tr>";
  }

  static std::string BusiestDays(const StatsTables& tables) {
    std::string rows;
    for (const StatsRow& row : tables.busiest_days) {
      rows += "<tr><td>" + row.key + "</td>";
      AppendTallyCells(rows, row.tally);
      rows += "</tr>\n";
    }
    return rows;
  }

  // The stretches of days without items between the first day with items and the last.
  static std::string SilentDays(const std::vector<StatsRow>& days) {
    if (days.empty()) return "<p>No day has items.</p>";
    std::string list;
    std::size_t stretches = 0;
    // Looks only between neighbouring rows, which must ascend: days 10 and 14 give the stretch 11
    // to 13, 3 days, while 10 and 11 give first 11 and last 10, no stretch.
    for (std::size_t i = 1; i < days.size(); ++i) {
      const std::int64_t first = days[i - 1].day + 1;
      const std::int64_t last = days[i].day - 1;
      if (first > last) continue;
      // Counting goes on past the limit, so that the closing line can give the number left out:
      // 103 stretches list 100 and "and 3 more stretches".
      if (++stretches > kMostSilentShown) continue;
      list += "<li>" + DayKey(first);
      if (last > first) {
        list += " to " + DayKey(last) + " (" + NumberText(last - first + 1) + " days)";
      }
      list += "</li>\n";
    }
    if (stretches == 0) return "<p>None: every day from the first to the last has items.</p>";
    if (stretches > kMostSilentShown) {
      list += "<li>and " + CountText(stretches - kMostSilentShown) + " more stretches</li>\n";
    }
    return "<ul class=\"silent\">\n" + list + "</ul>";
  }

  std::string Reading(const StatsTables& tables) const {
    // Only items with a time fall on a day, so the total less the sum over the days is the number
    // without one.
    std::uint64_t with_time = 0;
    for (const StatsRow& day : tables.days) with_time += day.tally.Items();
    std::string text = CountText(tables.all.Items()) + " items";
    if (with_time != tables.all.Items()) {
      text += ", " + CountText(tables.all.Items() - with_time) + " of them without a time";
    }
    if (tables.all.HasTime()) {
      text += ", from " + Html(Time(tables.all.first)) + " to " + Html(Time(tables.all.last));
    }
    return text + "; days and hours are those of " + Html(ZoneName()) + ".";
  }

  std::string Notes() const {
    std::vector<std::string> kept;
    std::uint64_t left_out = 0;
    if (notes_ != nullptr) {
      kept = notes_->Kept();
      left_out = notes_->LeftOut();
    }
    // A null `notes_` ends here too, with the same line as a reading that made none.
    if (kept.empty()) return "<li>The reading made no notes.</li>";
    std::string list;
    for (const std::string& note : kept) list += "<li>" + Html(note) + "</li>\n";
    if (left_out != 0) list += "<li>and " + CountText(left_out) + " more notes</li>\n";
    return list;
  }

  LocalZone local_zone_;
  // Not owned, and read only when the page is written, so a non-null one must live until then and
  // may still gather notes after this object is made.
  const GatheredNotes* notes_;
};

}  // namespace

std::unique_ptr<StatsReport> MakeReportPage(const LocalZone& local_zone,
                                            const GatheredNotes* notes) {
  return std::make_unique<ReportPage>(local_zone, notes);
}

bool BeginsAsHtmlPage(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  while (!head.empty() && (head.front() == ' ' || head.front() == '\t' || head.front() == '\r' ||
                           head.front() == '\n')) {
    head.remove_prefix(1);
  }
  // Lowers only the head's ASCII letters, so `word` must be given in lower case. A head shorter
  // than the word, an empty one included, does not match, and the size check keeps the index
  // within it.
  const auto begins = [&](std::string_view word) {
    if (head.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      const char c = head[i];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != word[i]) return false;
    }
    return true;
  };
  return begins("<!doctype html") || begins("<html");
}

}  // namespace kelpalog
