/*
 * Turns the finished tables into rows for programs, built in one string and written out at once.
 * Each table goes through the same row builder, which branches to JSON objects or to separated
 * fields, so that a row has the same columns whatever it groups. The words for the two sums serve
 * both the header and the JSON keys. Correspondents' names are converted first and marked as
 * names, so that raw ones can be escaped differently from other keys.
 */
#include "cli/format/stats_rows.h"

#include <string>
#include <string_view>
#include <utility>

#include "cli/format/field_table.h"
#include "cli/format/text_escape.h"
#include "cli/format/time_writer.h"
#include "cli/time/iso_time.h"

namespace kelpalog {
namespace {

// The sums of the items' numbers go by the numbers' own words, as in the other tables.
constexpr std::string_view kMessages = FieldOf(FieldId::kLeftNumber).key;
constexpr std::string_view kKilobytes = FieldOf(FieldId::kRightNumber).key;
// AppendRow puts its fields in this order without looking here, so a change to one needs the same
// change in the other, and in the keys of AppendJsonRow.
constexpr std::string_view kFieldNames[] = {
    "table", "key", "items", "in", "out", kMessages, kKilobytes, "first", "last",
};

class StatsRows final : public StatsReport {
 public:
  // The CSV settings are passed for every format but count only for CSV, so the times lose their
  // offsets only when both the format and the setting say so.
  StatsRows(Format format, const LocalZone& local_zone, bool raw_names, const CsvFlavour& csv,
            bool for_terminal)
      : format_(format),
        time_(local_zone, format == Format::kCsv && csv.spreadsheet_times ? TimeForm::kWithoutOffset
                                                                          : TimeForm::kIso),
        raw_names_(raw_names),
        for_terminal_(for_terminal),
        csv_(csv) {}

  void Write(const StatsTables& tables, Output& out) override {
    std::string text;
    if (format_ == Format::kCsv && csv_.bom) text += "\xEF\xBB\xBF";
    if (format_ != Format::kJsonl) {
      for (const std::string_view field : kFieldNames) {
        // Nine names take eight separators. The first name is told by its text, so it must not
        // recur later in the list.
        if (field != kFieldNames[0]) text += Separator();
        text += field;
      }
      text += '\n';
    }
    AppendRow(text, "total", "all", tables.all);
    for (const StatsRow& row : tables.directions) AppendRow(text, "direction", row.key, row.tally);
    for (const StatsRow& row : tables.days) AppendRow(text, "day", row.key, row.tally);
    for (const StatsRow& row : tables.months) AppendRow(text, "month", row.key, row.tally);
    for (const StatsRow& row : tables.busiest_days) {
      AppendRow(text, "busiest_day", row.key, row.tally);
    }
    for (const StatsRow& row : tables.correspondents) {
      std::string name;
      AppendName(name, row.key, raw_names_);
      AppendRow(text, "correspondent", name, row.tally, true);
    }
    out.Write(text);
  }

 private:
  // JSON lines never ask for it: Write skips their header and AppendRow returns before.
  char Separator() const { return format_ == Format::kCsv ? csv_.separator : '\t'; }

  // `name`: the key is a name, in the escaping the item writers give names.
  void AppendRow(std::string& text, std::string_view table, std::string_view key,
                 const Tally& tally, bool name = false) {
    if (format_ == Format::kJsonl) {
      AppendJsonRow(text, table, key, tally, name);
      return;
    }
    const char separator = Separator();
    text += table;
    text += separator;
    if (format_ == Format::kCsv) {
      // Only a correspondent's name can be raw; the other keys are dates and fixed words and go in
      // unmarked.
      AppendCsvField(text, key, name && raw_names_);
    } else {
      AppendTsvField(text, key, name && raw_names_ && for_terminal_);
    }
    // An initializer list has a single element type, so the counts are cast to that of the sums.
    for (const std::int64_t number :
         {static_cast<std::int64_t>(tally.Items()), static_cast<std::int64_t>(tally.in),
          static_cast<std::int64_t>(tally.out), tally.left_sum, tally.right_sum}) {
      text += separator;
      AppendInteger(text, number);
    }
    for (const std::int32_t time : {tally.first, tally.last}) {
      // The separator goes in even without a time: such a row ends in two empty fields and still
      // has nine columns.
      text += separator;
      if (tally.HasTime()) AppendTime(text, time);
    }
    text += '\n';
  }

  void AppendJsonRow(std::string& text, std::string_view table, std::string_view key,
                     const Tally& tally, bool name) {
    text += "{\"table\":\"";
    text += table;
    text += "\",\"key\":";
    AppendJsonString(text, key, name && raw_names_);
    // The field goes in as it is, so it must need no JSON escaping. The leading comma is right for
    // each call because table and key come first.
    const auto number = [&text](std::string_view field, std::int64_t value) {
      text += ",\"";
      text += field;
      text += "\":";
      AppendInteger(text, value);
    };
    number("items", static_cast<std::int64_t>(tally.Items()));
    number("in", static_cast<std::int64_t>(tally.in));
    number("out", static_cast<std::int64_t>(tally.out));
    number(kMessages, tally.left_sum);
    number(kKilobytes, tally.right_sum);
    const std::pair<std::string_view, std::int32_t> times[] = {{"first", tally.first},
                                                               {"last", tally.last}};
    for (const auto& [field, time] : times) {
      text += ",\"";
      text += field;
      text += "\":";
      // The quotes belong to the time alone; null has to stand bare, or it would read as a string.
      if (tally.HasTime()) {
        text += '"';
        AppendTime(text, time);
        text += '"';
      } else {
        text += "null";
      }
    }
    // The sums again under the keys they had before, for one release (as the items' numbers).
    number("left_sum", tally.left_sum);
    number("right_sum", tally.right_sum);
    text += "}\n";
  }

  void AppendTime(std::string& text, std::int32_t time) {
    char put[kPutRoom];
    text.append(put, time_.Put(put, time));
  }

  Format format_;
  TimeWriter time_;
  bool raw_names_;
  bool for_terminal_;
  CsvFlavour csv_;
};

}  // namespace

std::unique_ptr<StatsReport> MakeStatsRows(Format format, const LocalZone& local_zone,
                                           bool raw_names, const CsvFlavour& csv,
                                           bool for_terminal) {
  return std::make_unique<StatsRows>(format, local_zone, raw_names, csv, for_terminal);
}

}  // namespace kelpalog
