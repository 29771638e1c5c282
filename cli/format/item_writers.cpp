#include "cli/format/item_writers.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "cli/base/decimal.h"
#include "cli/base/item_fields.h"
#include "cli/base/record_fields.h"
#include "cli/format/field_table.h"
#include "cli/format/table_palette.h"
#include "cli/format/text_escape.h"
#include "cli/format/time_writer.h"
#include "cli/format/wide_numbers.h"
#include "cli/settings/format_choice.h"
#include "cli/time/iso_time.h"

namespace kelpalog {
namespace {

using kelpa::LogItem;

// One item's line at its longest: the name's field, and under 350 bytes of other fields and
// punctuation in any format, each Put given kPutRoom.
constexpr std::size_t kLineRoom = NameFieldRoom(kelpa::kNameCapacity) + 512;

bool HasTime(const LogItem& item) {
  return item.time != 0;
}

template <std::size_t N>
char* PutLiteral(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + (N - 1);
}

template <std::size_t N>
char* PutPiece(char* at, const std::array<char, N>& piece) {
  std::memcpy(at, piece.data(), N);
  return at + N;
}

char* PutText(char* at, std::string_view text) {
  if (text.empty()) return at;  // an empty view may hold no pointer, which memcpy must not get
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// An item's fields in the writer's reading: kelpalog's (the whole name, numbers read wide where
// the item's could have wrapped) or the host's (the item as it is).
struct ShownFields {
  std::string_view name;  // the item's own bytes, or longer ones from the record's
  WideNumbers numbers;

  bool NameIsItems(const LogItem& item) const { return name.data() == item.name; }
};

// Formats each item into a buffer that holds the longest line and hands the line to the output
// in one Write, so that every Add leaves a whole line behind it. A line with a longer name or wide
// numbers takes a buffer of its size.
class LineWriter : public ItemSink {
 public:
  // `for_terminal`: the output goes to a terminal, where a raw name's bytes that it would take
  // for controls are escaped in the table and TSV.
  LineWriter(bool raw_names, bool whole, Output& out, bool for_terminal = false)
      : raw_names_(raw_names), for_terminal_(for_terminal), whole_(whole), out_(out) {}

 protected:
  void WriteLine(const char* end) { WriteLine(line_, end); }
  void WriteLine(const char* begin, const char* end) {
    out_.Write({begin, static_cast<std::size_t>(end - begin)});
  }

  // Filled in place: a returned struct of parts written apart is read back slowly.
  void Fields(const RecordView& record, ShownFields& fields) const {
    if (!whole_) {
      fields.name = NameBytes(record.item);
      fields.numbers = {};
      return;
    }
    fields.name = WholeName(record);
    ReadWideNumbers(record, fields.numbers);
  }
  // The buffer for an item's line.
  char* LineFor(const ShownFields& fields) {
    const std::size_t digits = fields.numbers.Digits();
    if (fields.name.size() <= kelpa::kNameCapacity && digits == 0) return line_;
    long_line_.resize(NameFieldRoom(fields.name.size()) + 512 + 5 * WideRoom(digits));
    return long_line_.data();
  }
  char* PutName(char* at, const LogItem& item, const ShownFields& fields, Format format) const {
    // The item's array is copied at its whole length, which is faster than at the name's.
    const bool items = fields.NameIsItems(item);
    switch (format) {
      case Format::kJsonl:
        return items ? PutJsonName(at, item.name, raw_names_)
                     : PutJsonName(at, fields.name, raw_names_);
      case Format::kCsv:
        return items ? PutCsvName(at, item.name, raw_names_)
                     : PutCsvName(at, fields.name, raw_names_);
      case Format::kTable:
      case Format::kTsv:
        break;
    }
    return items ? PutTsvName(at, item.name, raw_names_, for_terminal_)
                 : PutTsvName(at, fields.name, raw_names_, for_terminal_);
  }

  bool raw_names_;
  bool for_terminal_;
  bool whole_;
  char line_[kLineRoom];

 private:
  Output& out_;
  std::string long_line_;
};

// The table's direction cells, padded to the column and the two spaces after it.
constexpr std::size_t kDirectionCell = kTableColumns[1].width + 2;
static_assert(kTableColumns[1].field == FieldId::kDirection);
constexpr std::array<char, kDirectionCell> DirectionCell(std::string_view word) {
  std::array<char, kDirectionCell> cell{};
  for (std::size_t i = 0; i < cell.size(); ++i) cell[i] = i < word.size() ? word[i] : ' ';
  return cell;
}
constexpr auto kInCell = DirectionCell("in");
constexpr auto kOutCell = DirectionCell("out");

class TableWriter final : public LineWriter {
 public:
  // `compact`: kCompactTableColumns, for a narrow terminal.
  TableWriter(bool raw_names, bool whole, const LocalZone& local_zone, const TablePalette& palette,
              Output& out, bool compact = false, bool for_terminal = false)
      : LineWriter(raw_names, whole, out, for_terminal),
        palette_(palette),
        compact_(compact),
        columns_(compact ? std::span<const TableColumn>(kCompactTableColumns)
                         : std::span<const TableColumn>(kTableColumns)),
        time_(local_zone, compact ? TimeForm::kWithoutOffset : TimeForm::kTable),
        time_title_(TimeTitle(local_zone, compact)),
        time_column_{FieldId::kTime,
                     local_zone && !compact ? 25 : std::max<std::size_t>(19, time_title_.size()),
                     false} {}

  void Begin() override {
    char* at = PutCell(PutText(line_, palette_.header), time_column_, time_title_);
    for (const TableColumn& column : columns_.subspan(1)) {
      const std::string_view title = FieldOf(column.field).table_title;
      at = column.width == 0 ? PutText(at, title) : PutCell(at, column, title);
    }
    WriteLine(PutLiteral(PutText(at, palette_.reset), "\n"));
  }

  // The columns in kTableColumns' order.
  void Add(const RecordView& record) override {
    const LogItem& item = record.item;
    ShownFields fields;
    Fields(record, fields);
    char* const line = LineFor(fields);
    char* at = line;
    const bool dated = HasTime(item);
    if (dated) {
      at = PutText(at, palette_.time);
      at = PutText(PadCell(at, time_column_, time_.Put(at, item.time)), palette_.reset);
      at = PutText(at, item.direction == 'I' ? palette_.in : palette_.out);
    } else {
      at = PutCell(PutText(at, palette_.undated), time_column_, "-");
    }
    at = item.direction == 'I' ? PutPiece(at, kInCell) : PutPiece(at, kOutCell);
    if (dated) at = PutText(at, palette_.reset);
    const WideNumbers& wide = fields.numbers;
    char text[kPutRoom];
    if (wide.Digits() == 0) [[likely]] {
      at = PutRightAligned(at, kColumns[kLeft], text, PutDecimal(text, item.left_number));
      at = PutRightAligned(at, kColumns[kRight], text, PutDecimal(text, item.right_number));
      if (!compact_) {
        at = PutRightAligned(at, kColumns[kClock], text, PutClock(text, item.clock_seconds));
        at = PutRightAligned(at, kColumns[kC], text, c_number_.Put(text, item.c_number));
      }
    } else {
      at = PutWide(at, kColumns[kLeft], PutNumber(at, wide.left, item.left_number));
      at = PutWide(at, kColumns[kRight], PutNumber(at, wide.right, item.right_number));
      if (!compact_) {
        at = PutWide(at, kColumns[kClock], PutClockText(at, wide.clock, item.clock_seconds));
        at = PutWide(at, kColumns[kC], PutNumber(at, wide.c, item.c_number));
      }
    }
    if (!compact_)
      at = PutRightAligned(at, kColumns[kOffset], text, offset_.Put(text, record.offset));
    if (dated) at = PutText(at, palette_.name);
    at = PutName(at, item, fields, Format::kTable);
    at = PutText(at, palette_.reset);
    *at++ = '\n';
    WriteLine(line, at);
  }

 private:
  // The time's column is time_column_: its width depends on the zone shown.
  static constexpr const TableColumn* kColumns = kTableColumns;
  enum { kTime, kDirection, kLeft, kRight, kClock, kC, kOffset, kName };
  static_assert(kTableColumns[kDirection].field == FieldId::kDirection &&
                kTableColumns[kC].field == FieldId::kCNumber &&
                kTableColumns[kOffset].field == FieldId::kOffset &&
                kTableColumns[kName].field == FieldId::kName && std::size(kTableColumns) == 8);
  static_assert(kCompactTableColumns[kDirection].width == kTableColumns[kDirection].width);
  // The compact table is the full one's first columns (the same widths but the time's) and the
  // name.
  static_assert(kCompactTableColumns[kLeft].width == kTableColumns[kLeft].width &&
                kCompactTableColumns[kRight].width == kTableColumns[kRight].width &&
                kCompactTableColumns[kClock].field == FieldId::kName &&
                std::size(kCompactTableColumns) == kClock + 1);

  // A right-aligned cell of at most 16 bytes' width from text[0, end) with kPutRoom bytes: fixed
  // 16-byte copies, so that no call is made for a few bytes; the bytes copied past the cell's end
  // are written over by what follows. Only an offset beyond 16 digits takes longer.
  static char* PutRightAligned(char* at, const TableColumn& column, const char* text,
                               const char* end) {
    static_assert(kPutRoom >= 16);
    const auto length = static_cast<std::size_t>(end - text);  // [1, 20]
    const std::size_t padding = length < column.width ? column.width - length : 0;
    std::memset(at, ' ', 16);
    std::memcpy(at + padding, text, 16);
    if (length > 16) [[unlikely]]
      std::memcpy(at + padding, text, length);
    return PutLiteral(at + padding + length, "  ");
  }

  // A right-aligned cell whose text, of any length, was written in place from `at` to `end`.
  static char* PutWide(char* at, const TableColumn& column, char* end) {
    const auto length = static_cast<std::size_t>(end - at);
    if (length < column.width) {
      const std::size_t padding = column.width - length;
      std::memmove(at + padding, at, length);
      std::memset(at, ' ', padding);
      end += padding;
    }
    return PutLiteral(end, "  ");
  }

  // The cell, padded to its column's width, and two spaces before the next column.
  static char* PutCell(char* at, const TableColumn& column, std::string_view text) {
    const std::size_t padding = text.size() < column.width ? column.width - text.size() : 0;
    if (column.right_aligned) {
      std::memset(at, ' ', padding);
      at += padding;
    }
    at = PutText(at, text);
    if (!column.right_aligned) {
      std::memset(at, ' ', padding);
      at += padding;
    }
    return PutLiteral(at, "  ");
  }

  // A left-aligned cell whose text was written in place, from `at` to `end`.
  static char* PadCell(char* at, const TableColumn& column, char* end) {
    const auto length = static_cast<std::size_t>(end - at);
    if (length < column.width) {
      std::memset(end, ' ', column.width - length);
      end = at + column.width;
    }
    return PutLiteral(end, "  ");
  }

  // The compact table's times have no offset: its header names the zone they are read in, which
  // every time of it is then unambiguous in but the hour a change of offset repeats.
  // A zone named in words ("the system's zone (<STD>-3)" on Windows, "the plug-in's zone") is
  // shown by its words alone, which nearly fit the column.
  static std::string TimeTitle(LocalZone local_zone, bool compact) {
    if (local_zone == nullptr) return "TIME (UTC)";
    if (!compact) return "TIME";
    std::string name = local_zone->Name();
    if (name.starts_with("the ")) {
      name.erase(0, 4);
      if (const std::size_t rules = name.find(" ("); rules != std::string::npos) name.erase(rules);
    }
    return "TIME (" + name + ")";
  }

  const TablePalette& palette_;
  bool compact_;
  std::span<const TableColumn> columns_;
  TimeWriter time_;
  std::string time_title_;
  TableColumn time_column_;
  RunningDecimal c_number_;
  RunningOffset offset_;
};

// TSV and CSV share the layout; only the field quoting differs. `csv` null: TSV.
class DelimitedWriter final : public LineWriter {
 public:
  DelimitedWriter(const CsvFlavour* csv, bool raw_names, bool whole, const LocalZone& local_zone,
                  Output& out, bool for_terminal = false)
      : LineWriter(raw_names, whole, out, for_terminal),
        csv_(csv != nullptr),
        byte_order_mark_(csv != nullptr && csv->bom),
        offset_column_(csv != nullptr && csv->spreadsheet_times),
        separator_(csv != nullptr ? csv->separator : '\t'),
        time_(local_zone, offset_column_ ? TimeForm::kWithoutOffset : TimeForm::kIso) {}

  void Begin() override {
    // Excel reads a CSV file as UTF-8 only when it begins with the mark.
    char* at = byte_order_mark_ ? PutLiteral(line_, "\xEF\xBB\xBF") : line_;
    const char* const fields = at;
    for (const Field& field : kFields) {
      if (at != fields) *at++ = separator_;
      at = PutText(at, field.key);
      if (offset_column_ && field.id == FieldId::kTime) {
        *at++ = separator_;
        at = PutText(at, kUtcOffsetColumn);
      }
    }
    *at++ = '\n';
    WriteLine(at);
  }

  // The fields in kFields' order.
  void Add(const RecordView& record) override {
    const LogItem& item = record.item;
    ShownFields fields;
    Fields(record, fields);
    const WideNumbers& wide = fields.numbers;
    const char separator = separator_;
    char* const line = LineFor(fields);
    char* at = line;
    if (HasTime(item)) {
      at = time_.Put(at, item.time);
      if (offset_column_) {
        *at++ = separator;
        at = time_.PutOffset(at);
      }
      *at++ = separator;
      at = time_seconds_.Put(at, item.time);
    } else {
      if (offset_column_) *at++ = separator;
      *at++ = separator;
    }
    *at++ = separator;
    at = item.direction == 'I' ? PutLiteral(at, "in") : PutLiteral(at, "out");  // fixed copies
    *at++ = separator;
    at = PutName(at, item, fields, csv_ ? Format::kCsv : Format::kTsv);
    *at++ = separator;
    if (wide.Digits() == 0) [[likely]] {
      at = PutDecimal(at, item.left_number);
      *at++ = separator;
      at = PutDecimal(at, item.right_number);
      *at++ = separator;
      at = PutClock(at, item.clock_seconds);
      *at++ = separator;
      at = PutDecimal(at, item.clock_seconds);
      *at++ = separator;
      at = c_number_.Put(at, item.c_number);
    } else {
      at = PutNumber(at, wide.left, item.left_number);
      *at++ = separator;
      at = PutNumber(at, wide.right, item.right_number);
      *at++ = separator;
      at = PutClockText(at, wide.clock, item.clock_seconds);
      *at++ = separator;
      at = PutClockSeconds(at, wide.clock, item.clock_seconds);
      *at++ = separator;
      at = PutNumber(at, wide.c, item.c_number);
    }
    *at++ = separator;
    at = offset_.Put(at, record.offset);
    *at++ = '\n';
    WriteLine(line, at);
  }

 private:
  bool csv_;
  bool byte_order_mark_;
  bool offset_column_;  // the time without its offset, and the offset in a column after it
  char separator_;
  TimeWriter time_;
  RunningDecimal time_seconds_;
  RunningDecimal c_number_;
  RunningOffset offset_;
};

class JsonLinesWriter final : public LineWriter {
 public:
  JsonLinesWriter(bool raw_names, bool whole, const LocalZone& local_zone, Output& out)
      : LineWriter(raw_names, whole, out), time_(local_zone, TimeForm::kIso) {}

  // The fields in kFields' order, each after its key.
  void Add(const RecordView& record) override {
    const LogItem& item = record.item;
    ShownFields fields;
    Fields(record, fields);
    const WideNumbers& wide = fields.numbers;
    char* const line = LineFor(fields);
    char* at = PutPiece(line, kJsonKey<FieldId::kTime, '{'>);
    if (HasTime(item)) {
      *at++ = '"';
      at = time_.Put(at, item.time);
      *at++ = '"';
      at = PutPiece(at, kJsonKey<FieldId::kTimeSeconds>);
      at = time_seconds_.Put(at, item.time);
    } else {
      at = PutLiteral(at, "null");
      at = PutPiece(at, kJsonKey<FieldId::kTimeSeconds>);
      at = PutLiteral(at, "null");
    }
    at = PutPiece(at, kJsonKey<FieldId::kDirection>);
    at = item.direction == 'I' ? PutLiteral(at, "\"in\"") : PutLiteral(at, "\"out\"");
    at = PutPiece(at, kJsonKey<FieldId::kName>);
    at = PutName(at, item, fields, Format::kJsonl);
    if (wide.Digits() == 0) [[likely]] {
      at = PutPiece(at, kJsonKey<FieldId::kLeftNumber>);
      at = PutDecimal(at, item.left_number);
      at = PutPiece(at, kJsonKey<FieldId::kRightNumber>);
      at = PutDecimal(at, item.right_number);
      at = PutPiece(at, kJsonKey<FieldId::kClock>);
      *at++ = '"';
      at = PutClock(at, item.clock_seconds);
      *at++ = '"';
      at = PutPiece(at, kJsonKey<FieldId::kClockSeconds>);
      at = PutDecimal(at, item.clock_seconds);
      at = PutPiece(at, kJsonKey<FieldId::kCNumber>);
      at = c_number_.Put(at, item.c_number);
    } else {
      // JSON's numbers are of any length; a reader that keeps 64 bits may round the longest.
      at = PutPiece(at, kJsonKey<FieldId::kLeftNumber>);
      at = PutNumber(at, wide.left, item.left_number);
      at = PutPiece(at, kJsonKey<FieldId::kRightNumber>);
      at = PutNumber(at, wide.right, item.right_number);
      at = PutPiece(at, kJsonKey<FieldId::kClock>);
      *at++ = '"';
      at = PutClockText(at, wide.clock, item.clock_seconds);
      *at++ = '"';
      at = PutPiece(at, kJsonKey<FieldId::kClockSeconds>);
      at = PutClockSeconds(at, wide.clock, item.clock_seconds);
      at = PutPiece(at, kJsonKey<FieldId::kCNumber>);
      at = PutNumber(at, wide.c, item.c_number);
    }
    at = PutPiece(at, kJsonKey<FieldId::kOffset>);
    at = offset_.Put(at, record.offset);
    // The numbers again under their retired keys, in kRetiredJsonKeys' order.
    static_assert(kRetiredJsonKeys[0].field == FieldId::kLeftNumber &&
                  kRetiredJsonKeys[1].field == FieldId::kRightNumber &&
                  std::size(kRetiredJsonKeys) == 2);
    at = PutPiece(at, kRetiredJsonKey<0>);
    at = wide.Digits() == 0 ? PutDecimal(at, item.left_number)
                            : PutNumber(at, wide.left, item.left_number);
    at = PutPiece(at, kRetiredJsonKey<1>);
    at = wide.Digits() == 0 ? PutDecimal(at, item.right_number)
                            : PutNumber(at, wide.right, item.right_number);
    at = PutLiteral(at, "}\n");
    WriteLine(line, at);
  }

 private:
  TimeWriter time_;
  RunningDecimal time_seconds_;
  RunningDecimal c_number_;
  RunningOffset offset_;
};

}  // namespace

std::unique_ptr<ItemSink> MakeItemWriter(Format format, bool raw_names, Output& out) {
  return MakeItemWriter(format, raw_names, nullptr, out);
}

std::unique_ptr<ItemSink> MakeItemWriter(Format format, bool raw_names, const LocalZone& local_zone,
                                         Output& out, bool colored, bool as_plugin,
                                         bool for_terminal) {
  const bool whole = !as_plugin;
  switch (format) {
    case Format::kTable:
      return std::make_unique<TableWriter>(raw_names, whole, local_zone,
                                           colored ? kColoredTable : kPlainTable, out, false,
                                           for_terminal);
    case Format::kTsv:
      return std::make_unique<DelimitedWriter>(nullptr, raw_names, whole, local_zone, out,
                                               for_terminal);
    case Format::kCsv: {
      static constexpr CsvFlavour kForPrograms;
      return std::make_unique<DelimitedWriter>(&kForPrograms, raw_names, whole, local_zone, out);
    }
    case Format::kJsonl:
      return std::make_unique<JsonLinesWriter>(raw_names, whole, local_zone, out);
  }
  return nullptr;
}

std::unique_ptr<ItemSink> MakeItemWriter(const Options& options, Format format,
                                         const TimeZone& zone, Output& out) {
  const LocalZone local_zone = ShowsLocalTime(options) ? &zone : nullptr;
  if (format == Format::kCsv) {
    return std::make_unique<DelimitedWriter>(&options.csv, options.raw_names, !options.as_plugin,
                                             local_zone, out);
  }
  if (format == Format::kTable && CompactTable(options.columns)) {
    return std::make_unique<TableWriter>(
        options.raw_names, !options.as_plugin, local_zone,
        options.color == ColorWhen::kAlways ? kColoredTable : kPlainTable, out, true,
        options.stdout_is_terminal);
  }
  return MakeItemWriter(format, options.raw_names, local_zone, out,
                        options.color == ColorWhen::kAlways, options.as_plugin,
                        options.stdout_is_terminal);
}

}  // namespace kelpalog
