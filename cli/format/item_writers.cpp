#include "cli/format/item_writers.h"

#include <cstring>
#include <span>
#include <string>

#include "cli/base/decimal.h"
#include "cli/format/table_palette.h"
#include "cli/format/text_escape.h"
#include "cli/format/time_writer.h"
#include "cli/settings/format_choice.h"
#include "cli/time/iso_time.h"

namespace kelpalog {
namespace {

using kelpa::LogItem;

// Every format lists the same fields in the same order.
constexpr std::string_view kFieldNames[] = {
    "time",         "time_seconds", "direction",     "name",     "left_number",
    "right_number", "clock",        "clock_seconds", "c_number",
};

// One item's line at its longest: the name's field, and under 300 bytes of other fields and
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

char* PutText(char* at, std::string_view text) {
  if (text.empty()) return at;  // an empty view may hold no pointer, which memcpy must not get
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// Formats each item into a buffer that holds the longest line and hands the line to the output
// in one Write, so that every Add leaves a whole line behind it.
class LineWriter : public ItemSink {
 public:
  LineWriter(bool raw_names, Output& out) : raw_names_(raw_names), out_(out) {}

 protected:
  void WriteLine(const char* end) { out_.Write({line_, static_cast<std::size_t>(end - line_)}); }

  bool raw_names_;
  char line_[kLineRoom];

 private:
  Output& out_;
};

class TableWriter final : public LineWriter {
 public:
  TableWriter(bool raw_names, const LocalZone& local_zone, const TablePalette& palette, Output& out)
      : LineWriter(raw_names, out),
        palette_(palette),
        time_(local_zone, true),
        time_column_{local_zone ? "TIME" : "TIME (UTC)", local_zone ? 25u : 19u, false} {}

  void Begin() override {
    char* at = PutCell(PutText(line_, palette_.header), time_column_, time_column_.title);
    for (const Column& column : std::span(kColumns).subspan(1)) {
      at = PutCell(at, column, column.title);
    }
    WriteLine(PutLiteral(PutText(PutLiteral(at, "NAME"), palette_.reset), "\n"));
  }

  void Add(const LogItem& item) override {
    char* at = line_;
    const bool dated = HasTime(item);
    if (dated) {
      at = PutText(at, palette_.time);
      at = PutText(PadCell(at, time_column_, time_.Put(at, item.time)), palette_.reset);
      at = PutText(at, item.direction == 'I' ? palette_.in : palette_.out);
    } else {
      at = PutCell(PutText(at, palette_.undated), time_column_, "-");
    }
    at = item.direction == 'I' ? PutLiteral(at, "in   ") : PutLiteral(at, "out  ");
    if (dated) at = PutText(at, palette_.reset);
    char text[kPutRoom];
    at = PutRightAligned(at, kColumns[kLeft], text, PutDecimal(text, item.left_number));
    at = PutRightAligned(at, kColumns[kRight], text, PutDecimal(text, item.right_number));
    at = PutRightAligned(at, kColumns[kClock], text, PutClock(text, item.clock_seconds));
    at = PutRightAligned(at, kColumns[kC], text, c_number_.Put(text, item.c_number));
    if (dated) at = PutText(at, palette_.name);
    at = PutTsvName(at, item.name, raw_names_);
    at = PutText(at, palette_.reset);
    *at++ = '\n';
    WriteLine(at);
  }

 private:
  // Fixed widths, so that the table streams: the name comes last and may be of any length.
  struct Column {
    std::string_view title;
    std::size_t width;
    bool right_aligned;
  };
  // The time's column is time_column_: its title and width depend on the zone shown.
  static constexpr Column kColumns[] = {
      {"TIME", 19, false}, {"DIR", 3, false},  {"LEFT", 6, true},
      {"RIGHT", 7, true},  {"CLOCK", 9, true}, {"C", 8, true},
  };
  enum { kTime, kDirection, kLeft, kRight, kClock, kC };

  // A right-aligned cell of at most 16 bytes' width from text[0, end) with kPutRoom bytes: fixed
  // 16-byte copies, so that no call is made for a few bytes; the bytes copied past the cell's end
  // are written over by what follows.
  static char* PutRightAligned(char* at, const Column& column, const char* text, const char* end) {
    static_assert(kPutRoom >= 16);
    const auto length = static_cast<std::size_t>(end - text);  // [1, 13]
    const std::size_t padding = length < column.width ? column.width - length : 0;
    std::memset(at, ' ', 16);
    std::memcpy(at + padding, text, 16);
    return PutLiteral(at + padding + length, "  ");
  }

  // The cell, padded to its column's width, and two spaces before the next column.
  static char* PutCell(char* at, const Column& column, std::string_view text) {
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
  static char* PadCell(char* at, const Column& column, char* end) {
    const auto length = static_cast<std::size_t>(end - at);
    if (length < column.width) {
      std::memset(end, ' ', column.width - length);
      end = at + column.width;
    }
    return PutLiteral(end, "  ");
  }

  const TablePalette& palette_;
  TimeWriter time_;
  Column time_column_;
  RunningDecimal c_number_;
};

// TSV and CSV share the layout; only the field quoting differs.
class DelimitedWriter final : public LineWriter {
 public:
  DelimitedWriter(bool csv, bool raw_names, const LocalZone& local_zone, Output& out,
                  bool byte_order_mark = false)
      : LineWriter(raw_names, out),
        csv_(csv),
        byte_order_mark_(byte_order_mark),
        separator_(csv ? ',' : '\t'),
        time_(local_zone, false) {}

  void Begin() override {
    // Excel reads a CSV file as UTF-8 only when it begins with the mark.
    char* at = byte_order_mark_ ? PutLiteral(line_, "\xEF\xBB\xBF") : line_;
    const char* const fields = at;
    for (const std::string_view field : kFieldNames) {
      if (at != fields) *at++ = separator_;
      at = PutText(at, field);
    }
    *at++ = '\n';
    WriteLine(at);
  }

  void Add(const LogItem& item) override {
    const char separator = separator_;
    char* at = line_;
    if (HasTime(item)) {
      at = time_.Put(at, item.time);
      *at++ = separator;
      at = time_seconds_.Put(at, item.time);
    } else {
      *at++ = separator;
    }
    *at++ = separator;
    at = item.direction == 'I' ? PutLiteral(at, "in") : PutLiteral(at, "out");  // fixed copies
    *at++ = separator;
    at = csv_ ? PutCsvName(at, item.name, raw_names_) : PutTsvName(at, item.name, raw_names_);
    *at++ = separator;
    at = PutDecimal(at, item.left_number);
    *at++ = separator;
    at = PutDecimal(at, item.right_number);
    *at++ = separator;
    at = PutClock(at, item.clock_seconds);
    *at++ = separator;
    at = PutDecimal(at, item.clock_seconds);
    *at++ = separator;
    at = c_number_.Put(at, item.c_number);
    *at++ = '\n';
    WriteLine(at);
  }

 private:
  bool csv_;
  bool byte_order_mark_;
  char separator_;
  TimeWriter time_;
  RunningDecimal time_seconds_;
  RunningDecimal c_number_;
};

class JsonLinesWriter final : public LineWriter {
 public:
  JsonLinesWriter(bool raw_names, const LocalZone& local_zone, Output& out)
      : LineWriter(raw_names, out), time_(local_zone, false) {}

  void Add(const LogItem& item) override {
    char* at = line_;
    if (HasTime(item)) {
      at = PutLiteral(at, "{\"time\":\"");
      at = time_.Put(at, item.time);
      at = PutLiteral(at, "\",\"time_seconds\":");
      at = time_seconds_.Put(at, item.time);
    } else {
      at = PutLiteral(at, "{\"time\":null,\"time_seconds\":null");
    }
    at = item.direction == 'I' ? PutLiteral(at, ",\"direction\":\"in\",\"name\":")
                               : PutLiteral(at, ",\"direction\":\"out\",\"name\":");
    at = PutJsonName(at, item.name, raw_names_);
    at = PutLiteral(at, ",\"left_number\":");
    at = PutDecimal(at, item.left_number);
    at = PutLiteral(at, ",\"right_number\":");
    at = PutDecimal(at, item.right_number);
    at = PutLiteral(at, ",\"clock\":\"");
    at = PutClock(at, item.clock_seconds);
    at = PutLiteral(at, "\",\"clock_seconds\":");
    at = PutDecimal(at, item.clock_seconds);
    at = PutLiteral(at, ",\"c_number\":");
    at = c_number_.Put(at, item.c_number);
    at = PutLiteral(at, "}\n");
    WriteLine(at);
  }

 private:
  TimeWriter time_;
  RunningDecimal time_seconds_;
  RunningDecimal c_number_;
};

}  // namespace

std::unique_ptr<ItemSink> MakeItemWriter(Format format, bool raw_names, Output& out) {
  return MakeItemWriter(format, raw_names, nullptr, out);
}

std::unique_ptr<ItemSink> MakeItemWriter(Format format, bool raw_names, const LocalZone& local_zone,
                                         Output& out, bool colored) {
  switch (format) {
    case Format::kTable:
      return std::make_unique<TableWriter>(raw_names, local_zone,
                                           colored ? kColoredTable : kPlainTable, out);
    case Format::kTsv:
      return std::make_unique<DelimitedWriter>(false, raw_names, local_zone, out);
    case Format::kCsv:
      return std::make_unique<DelimitedWriter>(true, raw_names, local_zone, out);
    case Format::kJsonl:
      return std::make_unique<JsonLinesWriter>(raw_names, local_zone, out);
  }
  return nullptr;
}

std::unique_ptr<ItemSink> MakeItemWriter(const Options& options, Format format,
                                         const TimeZone& zone, Output& out) {
  const LocalZone local_zone = ShowsLocalTime(options) ? &zone : nullptr;
  if (format == Format::kCsv && options.bom) {
    return std::make_unique<DelimitedWriter>(true, options.raw_names, local_zone, out, true);
  }
  return MakeItemWriter(format, options.raw_names, local_zone, out,
                        options.color == ColorWhen::kAlways);
}

}  // namespace kelpalog
