#include "cli/format/lnav_format.h"

#include <cstring>
#include <string_view>

#include "cli/base/output.h"
#include "cli/format/field_table.h"
#include "cli/format/item_writers.h"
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

// The JSON line the writer makes of the sample log's first record.
std::string SampleLine() {
  kelpa::LogItem item{};
  item.time = 1766901549;  // 2025-12-28T05:59:09Z
  item.clock_seconds = 203;
  item.right_number = 60;
  item.left_number = 4;
  std::strcpy(item.name, "support@example.ru");
  item.direction = 'O';
  item.c_number = 1041;
  StringOutput out;
  MakeItemWriter(Format::kJsonl, false, out)->Add(RecordView{item, 119});
  out.text.pop_back();  // the line feed
  return out.text;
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
      "  }\n"
      "}\n";
  return json;
}

}  // namespace kelpalog
