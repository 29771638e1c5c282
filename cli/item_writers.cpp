/*
 * Turns log items into lines of text, as an aligned table, TSV, CSV or JSON Lines, and hands each
 * line to an Output. The shared base empties two reused strings for each item, extracts and
 * converts the name, lets the derived class append its layout to line_, and writes the result. No
 * item is kept once its line is written. Begin has to run before the first Add, since it writes
 * the header row; the JSON writer has none. The Output is held by reference and must outlive the
 * writer.
 */
#include "cli/item_writers.h"

#include <cstring>
#include <string>

#include "cli/iso_time.h"
#include "cli/text_escape.h"

namespace kelpalog {
namespace {

using kelpa::LogItem;

// Every format lists the same fields in the same order.
constexpr std::string_view kFieldNames[] = {
    "time",         "time_seconds", "direction",     "name",     "left_number",
    "right_number", "clock",        "clock_seconds", "c_number",
};

// Zero stands for "no stamp", so the instant 1970-01-01 00:00:00 UTC itself cannot be shown.
bool HasTime(const LogItem& item) {
  return item.time != 0;
}

// Builds one line per item in a reused string and hands it to the output.
class LineWriter : public ItemSink {
 public:
  LineWriter(bool raw_names, Output& out) : raw_names_(raw_names), out_(out) {}

  void Add(const LogItem& item) final {
    line_.clear();
    name_.clear();
    AppendName(name_, NameBytes(item), raw_names_);
    AppendItem(item, name_);
    out_.Write(line_);
  }

 protected:
  // Called with line_ empty; appends the whole line with its line feed. The name is a view of the
  // base's reused string and holds only during the call.
  virtual void AppendItem(const LogItem& item, std::string_view name) = 0;
  void WriteLine(std::string_view text) { out_.Write(text); }

  bool raw_names_;
  std::string line_;

 private:
  Output& out_;
  std::string name_;
};

class TableWriter final : public LineWriter {
 public:
  using LineWriter::LineWriter;

  void Begin() override {
    // The titles go through the same padding as the cells, which keeps them above their columns.
    // This relies on line_ being empty, as it is before the first Add.
    for (const Column& column : kColumns) AppendCell(column, column.title);
    line_ += "NAME\n";
    WriteLine(line_);
    line_.clear();
  }

 private:
  // Fixed widths, so that the table streams: the name comes last and may be of any length.
  struct Column {
    // The width is counted in bytes, which matches what is seen as long as titles and cells are
    // ASCII.
    std::string_view title;
    std::size_t width;
    bool right_aligned;
  };
  static constexpr Column kColumns[] = {
      {"TIME (UTC)", 19, false}, {"DIR", 3, false},  {"LEFT", 6, true},
      {"RIGHT", 7, true},        {"CLOCK", 9, true}, {"C", 8, true},
  };
  // Indexes into kColumns: the two must keep the same order.
  enum { kTime, kDirection, kLeft, kRight, kClock, kC };

  void AppendItem(const LogItem& item, std::string_view name) override {
    cell_.clear();
    if (HasTime(item)) {
      AppendIsoUtc(cell_, item.time, false);
    } else {
      cell_ += '-';
    }
    AppendCell(kColumns[kTime], cell_);
    AppendCell(kColumns[kDirection], DirectionWord(item));
    AppendNumber(kColumns[kLeft], item.left_number);
    AppendNumber(kColumns[kRight], item.right_number);
    cell_.clear();
    AppendClock(cell_, item.clock_seconds);
    AppendCell(kColumns[kClock], cell_);
    AppendNumber(kColumns[kC], item.c_number);
    // The name gets the TSV field's escaping and no padding, being last.
    AppendTsvField(line_, name);
    line_ += '\n';
  }

  void AppendNumber(const Column& column, std::int32_t value) {
    cell_.clear();
    AppendInteger(cell_, value);
    AppendCell(column, cell_);
  }

  // The cell, padded to its column's width, and two spaces before the next column.
  void AppendCell(const Column& column, std::string_view text) {
    // A text wider than its column is not cut; it pushes the rest of its row to the right. In a
    // right-aligned column of width 6, "42" gets four spaces in front.
    const std::size_t padding = text.size() < column.width ? column.width - text.size() : 0;
    if (column.right_aligned) line_.append(padding, ' ');
    line_ += text;
    if (!column.right_aligned) line_.append(padding, ' ');
    line_ += "  ";
  }

  std::string cell_;
};

// TSV and CSV share the layout; only the field quoting differs.
class DelimitedWriter final : public LineWriter {
 public:
  DelimitedWriter(bool csv, bool raw_names, Output& out) : LineWriter(raw_names, out), csv_(csv) {}

  void Begin() override {
    std::string header;
    for (const std::string_view field : kFieldNames) {
      // An empty header marks the first field, which takes no separator in front.
      if (!header.empty()) header += Separator();
      header += field;
    }
    header += '\n';
    WriteLine(header);
  }

 private:
  char Separator() const { return csv_ ? ',' : '\t'; }

  void AppendItem(const LogItem& item, std::string_view name) override {
    const char separator = Separator();
    if (HasTime(item)) {
      AppendIsoUtc(line_, item.time);
      line_ += separator;
      AppendInteger(line_, item.time);
    } else {
      // With the separator after this block, time and time_seconds both stay empty and the later
      // fields keep their columns.
      line_ += separator;
    }
    line_ += separator;
    line_ += DirectionWord(item);
    line_ += separator;
    if (csv_) {
      AppendCsvField(line_, name, raw_names_);
    } else {
      AppendTsvField(line_, name);
    }
    line_ += separator;
    AppendInteger(line_, item.left_number);
    line_ += separator;
    AppendInteger(line_, item.right_number);
    line_ += separator;
    AppendClock(line_, item.clock_seconds);
    line_ += separator;
    AppendInteger(line_, item.clock_seconds);
    line_ += separator;
    AppendInteger(line_, item.c_number);
    line_ += '\n';
  }

  bool csv_;
};

class JsonLinesWriter final : public LineWriter {
 public:
  using LineWriter::LineWriter;

 private:
  void AppendItem(const LogItem& item, std::string_view name) override {
    line_ += "{\"time\":";
    if (HasTime(item)) {
      line_ += '"';
      AppendIsoUtc(line_, item.time);
      line_ += "\",\"time_seconds\":";
      AppendInteger(line_, item.time);
    } else {
      // null stands without quotes, and both keys are still written, so that the objects have the
      // same keys with or without a stamp.
      line_ += "null,\"time_seconds\":null";
    }
    line_ += ",\"direction\":\"";
    line_ += DirectionWord(item);
    line_ += "\",\"name\":";
    AppendJsonString(line_, name, raw_names_);
    line_ += ",\"left_number\":";
    AppendInteger(line_, item.left_number);
    line_ += ",\"right_number\":";
    AppendInteger(line_, item.right_number);
    line_ += ",\"clock\":\"";
    AppendClock(line_, item.clock_seconds);
    line_ += "\",\"clock_seconds\":";
    AppendInteger(line_, item.clock_seconds);
    line_ += ",\"c_number\":";
    AppendInteger(line_, item.c_number);
    line_ += "}\n";
  }
};

}  // namespace

std::string_view NameBytes(const LogItem& item) {
  // The length is bounded by the array, so a name that fills it without a NUL is not read past its
  // end. The view points into the item and lives no longer than it.
  return {item.name, strnlen(item.name, sizeof item.name)};
}

std::string_view DirectionWord(const LogItem& item) {
  // Any value other than 'I' counts as outgoing.
  return item.direction == 'I' ? "in" : "out";
}

std::unique_ptr<ItemSink> MakeItemWriter(Format format, bool raw_names, Output& out) {
  switch (format) {
    case Format::kTable:
      return std::make_unique<TableWriter>(raw_names, out);
    case Format::kTsv:
      return std::make_unique<DelimitedWriter>(false, raw_names, out);
    case Format::kCsv:
      return std::make_unique<DelimitedWriter>(true, raw_names, out);
    case Format::kJsonl:
      return std::make_unique<JsonLinesWriter>(raw_names, out);
  }
  // Reached only with a value that none of the cases names; a caller would then get no writer.
  return nullptr;
}

}  // namespace kelpalog
