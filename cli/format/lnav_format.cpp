#include "cli/format/lnav_format.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "cli/base/output.h"
#include "cli/format/field_table.h"
#include "cli/format/item_writers.h"
#include "cli/format/line_writers.h"
#include "cli/format/text_escape.h"

namespace kelpalog {
namespace {

// lnav's own choices beside the fields' kinds: the field its timestamp is read from, those it
// groups by; and how a line shows: the time, the direction, the name, the numbers as the log
// writes them, the clock and the C number. lnav shows each field that is neither in the line
// nor hidden on a line of its own under the item, so every other field is hidden: an item is one
// line, and its hidden fields stay in lnav's SQL tables.
constexpr FieldId kTimestampField = FieldId::kTime;
constexpr FieldId kIdentifiers[] = {FieldId::kDirection, FieldId::kName};
// The lines' format shows each line as it is; of its values only the instant is hidden.
constexpr FieldId kLinesHidden[] = {FieldId::kTimeSeconds};

struct LinePiece {
  std::string_view text;  // written as it is, when no field is named
  bool is_field = false;
  FieldId field = FieldId::kTime;
  std::size_t min_width = 0;
};
constexpr LinePiece kLineFormat[] = {
    {"", true, kTimestampField},       {" "}, {"", true, FieldId::kDirection, 3}, {" "},
    {"", true, FieldId::kName},        {" "}, {"", true, FieldId::kLeftNumber},   {"/"},
    {"", true, FieldId::kRightNumber}, {" "}, {"", true, FieldId::kClock},        {" C"},
    {"", true, FieldId::kCNumber},
};

template <std::size_t N>
bool OneOf(FieldId field, const FieldId (&fields)[N]) {
  for (const FieldId listed : fields) {
    if (listed == field) return true;
  }
  return false;
}

bool InLine(FieldId field) {
  for (const LinePiece& piece : kLineFormat) {
    if (piece.is_field && piece.field == field) return true;
  }
  return false;
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  AppendJsonString(quoted, text, false);
  return quoted;
}

// The sample log's first record, as the core reads it, at the instant given.
kelpa::LogItem SampleItem(std::int32_t time) {
  kelpa::LogItem item{};
  item.time = time;
  item.clock_seconds = 203;
  item.right_number = 60;
  item.left_number = 4;
  std::strcpy(item.name, "support@example.ru");
  item.direction = 'O';
  item.c_number = 1041;
  return item;
}

// The JSON line the writer makes of the sample log's first record.
std::string SampleLine() {
  const kelpa::LogItem item = SampleItem(1766901549);  // 2025-12-28T05:59:09Z
  StringOutput out;
  MakeItemWriter(Format::kJsonl, false, out)->Add(RecordView{item, 119});
  out.text.pop_back();  // the line feed
  return out.text;
}

// --all-lines in TSV: lnav's JSON formats are told apart by nothing but their timestamp's key,
// so the lines' lnav format reads their TSV, one regular expression over the columns. A line
// whose text begins with the log's word for an error is one: its level is that word.
constexpr std::string_view kLinesErrorWord = "Ошибка";

// A kelpalog_lines capture for each column, by its kind, joined by tabs.
std::string LinesPattern() {
  std::string pattern =
      "^(?<timestamp>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"
      "(?:Z|[+-]\\d\\d:\\d\\d))";
  const auto column = [&pattern](std::string_view key, JsonKind kind) {
    pattern += "\\t(?<";
    pattern += key;
    pattern += kind == JsonKind::kInteger ? ">-?\\d*)" : ">[^\\t]*)";
  };
  for (const Field& field : kFields) {
    if (field.id == FieldId::kTime) continue;
    column(field.key, field.kind);
    if (field.id == FieldId::kTimeSeconds) {
      column(kRecordLineKey, JsonKind::kInteger);
      pattern += "\\t(?<body>(?<level>";
      pattern += kLinesErrorWord;
      pattern += ")?[^\\t]*)";
    }
  }
  return pattern + "$";
}

// Lines that the TSV lines writer writes of a session's first line and of a record.
std::string LinesSamples() {
  static constexpr char kLog[] =
      "28/12 08:59:05 \x91\xAE\xA5\xA4\xA8\xAD\xA5\xAD\xA8\xA5 \xE1 mail.example.ru:110\r\n"
      "28/12 08:59:09 \xFE \x88\xE1\xE5\xAE\xA4\xEF\xE9\xA5\xA5 Conn.ID 1041\r\n"
      "28/12 08:59:10 \xFE support@example.ru, msgs 4/60 time: 0:03:23\r\n";
  const std::string_view log(kLog, sizeof kLog - 1);
  const kelpa::LogItem item = SampleItem(1766901550);
  // Every stamp read as 2025-12-28T05:59:10Z; the time only needs to be one.
  const kelpa::Reading reading{
      kelpa::RecordRule::kPlugin,
      kelpa::StampConverter(
          [](void*, kelpa::TextPos) noexcept -> std::int32_t { return 1766901550; }, nullptr)};
  Options options;
  options.time_display = TimeDisplay::kUtc;
  StringOutput out;
  const auto writer = MakeLinesWriter(options, Format::kTsv, *UtcZone(), out);
  const std::size_t record = log.find('\xFE');
  writer->Passed(log.substr(0, record), 0, reading, nullptr);
  writer->Add(RecordView{item, record, log.substr(record, log.size() - 2 - record)});
  writer->Passed(log.substr(record), record, reading, nullptr);
  writer->TextEnded();
  std::string samples;
  for (std::size_t start = 0; start < out.text.size();) {
    const std::size_t end = out.text.find('\n', start);
    samples += samples.empty() ? "" : ",\n";
    samples +=
        "      {\n        \"line\": " + Quoted(out.text.substr(start, end - start)) + "\n      }";
    start = end + 1;
  }
  return samples;
}

// The values of the TSV lines' columns past the time.
std::string LinesValues() {
  std::string values;
  const auto value = [&values](std::string_view key, JsonKind kind, std::string_view more) {
    values += values.empty() ? "      " : ",\n      ";
    values += Quoted(key) + ": { \"kind\": ";
    values += kind == JsonKind::kInteger ? "\"integer\"" : "\"string\"";
    values += more;
    values += " }";
  };
  for (const Field& field : kFields) {
    if (field.id == FieldId::kTime) continue;
    value(field.key, field.kind,
          OneOf(field.id, kLinesHidden)   ? ", \"hidden\": true"
          : OneOf(field.id, kIdentifiers) ? ", \"identifier\": true"
                                          : "");
    if (field.id == FieldId::kTimeSeconds) value(kRecordLineKey, JsonKind::kInteger, "");
  }
  return values;
}

std::string LinesFormat() {
  return "  \"kelpalog_lines\": {\n"
         "    \"title\": \"kelpalog lines\",\n"
         "    \"description\": \"Every line of Kelpa (Russian edition) mail logs as `kelpalog "
         "--all-lines` writes them in TSV, with the true time.\",\n"
         "    \"regex\": {\n"
         "      \"line\": { \"pattern\": " +
         Quoted(LinesPattern()) +
         " }\n"
         "    },\n"
         "    \"level\": { \"error\": " +
         Quoted(kLinesErrorWord) +
         " },\n"
         "    \"value\": {\n" +
         LinesValues() +
         "\n    },\n"
         "    \"sample\": [\n" +
         LinesSamples() +
         "\n    ]\n"
         "  }\n";
}

}  // namespace

std::string LnavFormat() {
  std::string json =
      "{\n"
      "  \"$schema\": \"https://lnav.org/schemas/format-v1.schema.json\",\n"
      "  \"kelpalog\": {\n"
      "    \"title\": \"kelpalog JSON lines\",\n"
      "    \"description\": \"Items of Kelpa (Russian edition) mail logs as `kelpalog --format "
      "jsonl` writes them.\",\n"
      "    \"json\": true,\n"
      "    \"timestamp-field\": " +
      Quoted(FieldOf(kTimestampField).key) +
      ",\n"
      "    \"line-format\": [\n";
  for (std::size_t i = 0; i < std::size(kLineFormat); ++i) {
    const LinePiece& piece = kLineFormat[i];
    json += "      ";
    if (!piece.is_field) {
      json += Quoted(piece.text);
    } else {
      json += "{ \"field\": ";
      json += piece.field == kTimestampField ? Quoted("__timestamp__")
                                             : Quoted(FieldOf(piece.field).key);
      if (piece.min_width != 0) json += ", \"min-width\": " + std::to_string(piece.min_width);
      json += " }";
    }
    json += i + 1 < std::size(kLineFormat) ? ",\n" : "\n";
  }
  json += "    ],\n    \"value\": {\n";
  bool first = true;
  for (const Field& field : kFields) {
    if (field.id == kTimestampField) continue;
    json += first ? "      " : ",\n      ";
    first = false;
    json += Quoted(field.key) + ": { \"kind\": ";
    json += field.kind == JsonKind::kInteger ? "\"integer\"" : "\"string\"";
    if (!InLine(field.id)) json += ", \"hidden\": true";
    if (OneOf(field.id, kIdentifiers)) json += ", \"identifier\": true";
    json += " }";
  }
  for (const RetiredJsonKey& retired : kRetiredJsonKeys) {
    json += ",\n      " + Quoted(retired.key) + ": { \"kind\": \"integer\", \"hidden\": true }";
  }
  json +=
      "\n    },\n"
      "    \"sample\": [\n"
      "      {\n"
      "        \"line\": " +
      Quoted(SampleLine()) +
      "\n"
      "      }\n"
      "    ]\n"
      "  },\n" +
      LinesFormat() + "}\n";
  return json;
}

}  // namespace kelpalog
