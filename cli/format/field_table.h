#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace kelpalog {

// The fields of an item, in the order every format but the table writes them: the CSV and TSV
// columns, the JSON keys. A field is a row here and its writer's code in each format
// (item_writers.cpp, in the rows' order); the CSV and TSV headers, the JSON keys, the table's
// header, --help's list of fields and the lnav format (lnav_format.cpp, shipped as
// cli/kelpalog_lnav.json) are made from the rows. A new field goes last, so that the columns of
// those before it keep their places.
enum class FieldId : std::size_t {
  kTime,
  kTimeSeconds,
  kDirection,
  kName,
  kLeftNumber,
  kRightNumber,
  kClock,
  kClockSeconds,
  kCNumber,
  kOffset,
};

// --excel's CSV writes the time without its offset, which a spreadsheet would not take for a
// date, and the offset ("+03:00") in a column of this header right after it.
inline constexpr std::string_view kUtcOffsetColumn = "utc_offset";

// How JSON writes a field's value (null for an item without it), and so how lnav reads it.
enum class JsonKind { kString, kInteger };

struct Field {
  FieldId id;
  std::string_view key;  // the JSON key, and the CSV and TSV header
  JsonKind kind;
  std::string_view table_title;  // the table's header, or empty: no column of the table
  std::string_view help;         // --help's line for it
};

inline constexpr Field kFields[] = {
    {FieldId::kTime, "time", JsonKind::kString, "TIME",
     "ISO 8601, e.g. 2025-12-31T23:58:10+03:00 (empty or null without a stamp)"},
    {FieldId::kTimeSeconds, "time_seconds", JsonKind::kInteger, "",
     "the same instant in seconds since 1970-01-01 UTC"},
    {FieldId::kDirection, "direction", JsonKind::kString, "DIR", "in or out"},
    {FieldId::kName, "name", JsonKind::kString, "NAME", "the correspondent"},
    {FieldId::kLeftNumber, "left_number", JsonKind::kInteger, "MSGS",
     "the number before the slash: messages (MSGS in the tables)"},
    {FieldId::kRightNumber, "right_number", JsonKind::kInteger, "KB",
     "the number after the slash: kilobytes (KB in the tables)"},
    {FieldId::kClock, "clock", JsonKind::kString, "CLOCK", "the record's H:MM:SS clock"},
    {FieldId::kClockSeconds, "clock_seconds", JsonKind::kInteger, "", "the same clock in seconds"},
    {FieldId::kCNumber, "c_number", JsonKind::kInteger, "C", "the number after the record's C"},
    {FieldId::kOffset, "offset", JsonKind::kInteger, "OFFSET",
     "the record's byte offset in its file, decompressed (its first 0xFE)"},
};

constexpr const Field& FieldOf(FieldId id) {
  return kFields[static_cast<std::size_t>(id)];
}

static_assert(
    [] {
      for (std::size_t i = 0; i < std::size(kFields); ++i) {
        if (static_cast<std::size_t>(kFields[i].id) != i) return false;
      }
      return true;
    }(),
    "the rows are in the order of their ids");

// The table's own choice, for a person reading it: the time with its UTC offset, the direction,
// the numbers, the clock, the C number and the offset, each in a column of fixed width so that
// the table streams, and last the name, which may be of any length. The seconds of the time and
// of the clock, which are for programs, it leaves out. The time's width depends on whether the
// offset is shown (25) or the time is UTC (19).
struct TableColumn {
  FieldId field;
  std::size_t width;  // 0: the name's, as long as it is
  bool right_aligned;
};

inline constexpr TableColumn kTableColumns[] = {
    {FieldId::kTime, 25, false},     {FieldId::kDirection, 3, false},
    {FieldId::kLeftNumber, 6, true}, {FieldId::kRightNumber, 7, true},
    {FieldId::kClock, 9, true},      {FieldId::kCNumber, 8, true},
    {FieldId::kOffset, 10, true},    {FieldId::kName, 0, false},
};

static_assert(
    [] {
      for (const TableColumn& column : kTableColumns) {
        if (FieldOf(column.field).table_title.empty()) return false;
      }
      for (const Field& field : kFields) {
        std::size_t columns = 0;
        for (const TableColumn& column : kTableColumns) columns += column.field == field.id;
        if (columns != (field.table_title.empty() ? 0u : 1u)) return false;
      }
      return true;
    }(),
    "the table has one column for each field with a title, and no other");

// On a terminal too narrow for that table and a name of kNameRoom characters, the table is
// compact, so that an 80-column terminal shows names of 37 characters whole: the time without
// its UTC offset (the stamps' own wall clock, as the log writes it, or UTC with --utc, as the
// header says), the direction and the two numbers, then the name. The clock, the C number and
// the offset are left out: a wider terminal shows them, and TSV, CSV and JSON always have them.
inline constexpr TableColumn kCompactTableColumns[] = {
    {FieldId::kTime, 19, false},     {FieldId::kDirection, 3, false},
    {FieldId::kLeftNumber, 6, true}, {FieldId::kRightNumber, 7, true},
    {FieldId::kName, 0, false},
};
inline constexpr std::size_t kNameRoom = 30;

// The characters of a table's line before the name: each column and two spaces after it.
constexpr std::size_t WidthBeforeName(std::span<const TableColumn> columns) {
  std::size_t width = 0;
  for (const TableColumn& column : columns) width += column.width == 0 ? 0 : column.width + 2;
  return width;
}

// Whether a terminal of `columns` (0: none, or not known) gets the compact table.
constexpr bool CompactTable(std::size_t columns) {
  return columns != 0 && columns < WidthBeforeName(kTableColumns) + kNameRoom;
}
static_assert(WidthBeforeName(kCompactTableColumns) + kNameRoom <= 80);

// A field's key as JSON lines write it, after `lead`: ,"left_number":
template <FieldId id, char lead = ','>
inline constexpr auto kJsonKey = [] {
  constexpr std::string_view key = FieldOf(id).key;
  std::array<char, key.size() + 4> piece{};
  piece[0] = lead;
  piece[1] = '"';
  for (std::size_t i = 0; i < key.size(); ++i) piece[2 + i] = key[i];
  piece[key.size() + 2] = '"';
  piece[key.size() + 3] = ':';
  return piece;
}();

}  // namespace kelpalog
