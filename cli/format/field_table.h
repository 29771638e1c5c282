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
  std::string_view table_title;  // the table's header, the key in capitals; empty: no column
  std::string_view help;         // --help's line for it
};

inline constexpr Field kFields[] = {
    {FieldId::kTime, "time", JsonKind::kString, "TIME",
     "ISO 8601, e.g. 2025-12-31T23:58:10+03:00 (empty or null without a stamp)"},
    {FieldId::kTimeSeconds, "time_seconds", JsonKind::kInteger, "",
     "the same instant in seconds since 1970-01-01 UTC"},
    {FieldId::kDirection, "direction", JsonKind::kString, "DIRECTION", "in or out"},
    {FieldId::kName, "name", JsonKind::kString, "NAME", "the correspondent"},
    {FieldId::kLeftNumber, "msgs", JsonKind::kInteger, "MSGS",
     "messages: the number before the record's slash"},
    {FieldId::kRightNumber, "kb", JsonKind::kInteger, "KB",
     "kilobytes: the number after the record's slash"},
    {FieldId::kClock, "clock", JsonKind::kString, "CLOCK", "the record's H:MM:SS clock"},
    {FieldId::kClockSeconds, "clock_seconds", JsonKind::kInteger, "", "the same clock in seconds"},
    {FieldId::kCNumber, "c_number", JsonKind::kInteger, "C_NUMBER",
     "the number after the record's C"},
    {FieldId::kOffset, "offset", JsonKind::kInteger, "OFFSET",
     "the record's byte offset in its file, decompressed (its first 0xFE)"},
};

constexpr const Field& FieldOf(FieldId id) {
  return kFields[static_cast<std::size_t>(id)];
}

// One word for a field everywhere: the table says in capitals what the other formats say.
static_assert(
    [] {
      for (const Field& field : kFields) {
        if (field.table_title.empty()) continue;
        if (field.table_title.size() != field.key.size()) return false;
        for (std::size_t i = 0; i < field.key.size(); ++i) {
          const char letter = field.key[i];
          const char capital = letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter;
          if (field.table_title[i] != capital) return false;
        }
      }
      return true;
    }(),
    "each table header is its field's key in capitals");

// The JSON keys the numbers had before they took the words of the table (left_number and
// right_number), still written after the fields for one release, so that the readers of the old
// keys have time to move.
struct RetiredJsonKey {
  FieldId field;
  std::string_view key;
};
inline constexpr RetiredJsonKey kRetiredJsonKeys[] = {
    {FieldId::kLeftNumber, "left_number"},
    {FieldId::kRightNumber, "right_number"},
};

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
    {FieldId::kTime, 25, false},     {FieldId::kDirection, 9, false},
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
// compact, so that an 80-column terminal shows names of 31 characters whole: the time without
// its UTC offset (the clock of the zone the header names, or UTC with --utc; a longer zone name
// widens the column), the direction and the two numbers, then the name. The clock, the C number and
// the offset are left out: a wider terminal shows them, and TSV, CSV and JSON always have them.
inline constexpr TableColumn kCompactTableColumns[] = {
    {FieldId::kTime, 19, false},     {FieldId::kDirection, 9, false},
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

// A field's key as JSON lines write it, after `lead`: ,"msgs":
template <std::size_t N>
constexpr std::array<char, N + 4> JsonKeyPiece(std::string_view key, char lead) {
  std::array<char, N + 4> piece{};
  piece[0] = lead;
  piece[1] = '"';
  for (std::size_t i = 0; i < N; ++i) piece[2 + i] = key[i];
  piece[N + 2] = '"';
  piece[N + 3] = ':';
  return piece;
}

template <FieldId id, char lead = ','>
inline constexpr auto kJsonKey = JsonKeyPiece<FieldOf(id).key.size()>(FieldOf(id).key, lead);

// kRetiredJsonKeys[i]'s key as JSON lines write it: ,"left_number":
template <std::size_t i>
inline constexpr auto kRetiredJsonKey =
    JsonKeyPiece<kRetiredJsonKeys[i].key.size()>(kRetiredJsonKeys[i].key, ',');

}  // namespace kelpalog
