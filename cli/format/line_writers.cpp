#include "cli/format/line_writers.h"

#include <cstring>
#include <string>
#include <string_view>

#include "cli/base/decimal.h"
#include "cli/base/lost_bytes.h"
#include "cli/filter/record_grep.h"
#include "cli/format/field_table.h"
#include "cli/format/item_writers.h"
#include "cli/format/text_escape.h"
#include "cli/format/time_writer.h"
#include "cli/settings/format_choice.h"
#include "scan/scan.h"

namespace kelpalog {
namespace {

// A line longer than this is cut here: crafted text without line feeds would else be held whole.
constexpr std::size_t kMostLineBytes = std::size_t{64} << 10;
constexpr std::size_t kStampBytes = 14;  // "DD/MM hh:mm:ss"
constexpr unsigned char kCarriageReturn = 0x0D;

// One finished line, as the forms write it.
struct Line {
  std::string_view text;     // CP866, the stamp and the space after it left out
  std::int32_t time = 0;     // 0: no stamp on this line or before it
  unsigned record_line = 0;  // 0: no record's
  std::string_view fields;   // the record's fields in the form's own syntax, led by a separator
};

// The record whose lines are still to come, and its fields as its item writer wrote them.
struct PendingRecord {
  bool active = false;
  std::uint64_t from = 0;  // its first separator's offset
  std::uint64_t to = 0;    // the end of its name line
  unsigned lines_seen = 0;
  std::string fields;
};

// Gathers the lines from the bytes the walk passes, reads their stamps in place and hands each
// finished line that passes the filters to the form.
class LinesWriter : public LinesSink {
 public:
  LinesWriter(const Options& options, Output& out) : options_(options), out_(out) {}

  void Add(const RecordView& record) override {
    const std::string_view bytes = record.Bytes();
    pending_.active = true;
    pending_.from = record.offset;
    pending_.to = record.offset + bytes.size();
    pending_.lines_seen = 0;
    pending_.fields.clear();
    RecordFields(record, pending_.fields);
  }

  void Passed(std::string_view bytes, std::uint64_t offset, const kelpa::Reading& reading,
              const std::atomic<bool>* lost_bytes) override {
    lost_bytes_ = lost_bytes;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    for (const char* at = begin; at < end;) {
      if (!line_open_) StartLine(at, offset + static_cast<std::uint64_t>(at - begin), reading);
      const auto* line_feed = static_cast<const char*>(
          std::memchr(at, kelpa::kLineFeed, static_cast<std::size_t>(end - at)));
      const char* const piece_end = line_feed != nullptr ? line_feed : end;
      const std::string_view piece(at, static_cast<std::size_t>(piece_end - at));
      if (line_feed == nullptr) {
        Keep(piece);
        break;
      }
      const std::uint64_t line_end = offset + static_cast<std::uint64_t>(line_feed - begin);
      if (line_.empty()) {
        EndLine(line_end, piece.substr(0, kMostLineBytes));  // the whole line is at hand
      } else {
        Keep(piece);
        EndLine(line_end, line_);
      }
      at = line_feed + 1;
    }
  }

  void TextEnded() override {
    if (line_open_) EndLine(line_offset_ + line_.size(), line_);
  }

  void Restart() override {
    line_open_ = false;
    line_.clear();
    time_ = 0;
    pending_.active = false;
  }

  std::int32_t LineTime() const override { return time_; }

  // Observers made alike are of one class.
  void TakeStateOf(const TextObserver& other) override {
    const auto& from = static_cast<const LinesWriter&>(other);
    line_open_ = from.line_open_;
    stamped_ = from.stamped_;
    line_offset_ = from.line_offset_;
    time_ = from.time_;
    line_ = from.line_;
    pending_ = from.pending_;
    lost_bytes_ = from.lost_bytes_;
  }

 protected:
  // The record's fields, after those of its time, as this form writes them.
  virtual void RecordFields(const RecordView& record, std::string& fields) = 0;
  // Writes the line into `buffer` from its start, as long as it needs; returns the end.
  virtual char* WriteLine(const Line& line, std::string& buffer) = 0;
  void Write(std::string_view text) { out_.Write(text); }

  const Options& options_;

 private:
  void StartLine(const char* at, std::uint64_t offset, const kelpa::Reading& reading) {
    line_open_ = true;
    line_offset_ = offset;
    stamped_ = false;
    const auto* stamp = reinterpret_cast<kelpa::TextPos>(at);
    if (kelpa::IsStampLine(stamp)) {
      stamped_ = true;
      const std::int32_t time = reading.stamps(stamp);
      if (time != 0) time_ = time;
    }
  }

  void Keep(std::string_view piece) {
    const std::size_t room = kMostLineBytes - line_.size();
    line_.append(piece.substr(0, room));
  }

  // The line from line_offset_ to `end` (its line feed) is `text`, cut at kMostLineBytes.
  void EndLine(std::uint64_t end, std::string_view text) {
    line_open_ = false;
    if (!text.empty() && static_cast<unsigned char>(text.back()) == kCarriageReturn)
      text.remove_suffix(1);
    if (stamped_) {
      text.remove_prefix(kStampBytes);
      if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    Line line{text, time_, 0, {}};
    if (pending_.active && line_offset_ <= pending_.to && end > pending_.from) {
      line.record_line = ++pending_.lines_seen;
      line.fields = pending_.fields;
      if (end >= pending_.to) pending_.active = false;
    }
    if (Wanted(line)) {
      const char* const written = WriteLine(line, shown_);
      // A line read once the file lost bytes may hold zeros for them: it is not written, nor is
      // any after it, and the walk then ends as a file that shrank.
      if (!BytesWereLost(lost_bytes_))
        out_.Write({shown_.data(), static_cast<std::size_t>(written - shown_.data())});
    }
    line_.clear();
  }

  bool Wanted(const Line& line) const {
    if (options_.since && (line.time == 0 || line.time < *options_.since)) return false;
    if (options_.until && (line.time == 0 || line.time > *options_.until)) return false;
    return !options_.record_grep || options_.record_grep->Matches(line.text);
  }

  Output& out_;
  bool line_open_ = false;
  bool stamped_ = false;
  std::uint64_t line_offset_ = 0;
  std::int32_t time_ = 0;  // the last stamp's, which a line without one keeps
  std::string line_;
  std::string shown_;
  PendingRecord pending_;
  const std::atomic<bool>* lost_bytes_ = nullptr;  // the last text's, as Passed heard of it
};

char* PutText(char* at, std::string_view text) {
  if (text.empty()) return at;
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// Room for a line's text written by PutJsonName, PutCsvName or PutTsvName, and the rest.
char* Room(std::string& out, const Line& line) {
  const std::size_t room = NameFieldRoom(line.text.size()) + line.fields.size() + 128;
  if (out.size() < room) out.resize(room);
  return out.data();
}

// The item writer's line for the record, less its first `skipped` fields and its line feed, led
// by the separator that ended the last one skipped.
void ItemFieldsAfter(ItemSink& writer, const StringOutput& written, const RecordView& record,
                     std::size_t skipped, char separator, std::string& fields) {
  writer.Add(record);
  std::string_view line = written.text;
  std::size_t at = 0;
  for (std::size_t i = 0; i < skipped && at != std::string_view::npos; ++i) {
    at = line.find(separator, at + (i == 0 ? 0 : 1));
  }
  if (at == std::string_view::npos) return;
  line.remove_prefix(at);
  while (!line.empty() && (line.back() == '\n' || line.back() == '}')) line.remove_suffix(1);
  fields.assign(line);
}

// TSV and CSV: the time, the record line, the text, then the item's fields from its direction.
class DelimitedLines final : public LinesWriter {
 public:
  // `zone`: the stamps' zone, for the item writer of the record's fields (whose times are left
  // out); `local_zone`: the zone the times are shown in, or null for UTC.
  DelimitedLines(const Options& options, const CsvFlavour* csv, const TimeZone& zone,
                 const LocalZone& local_zone, Output& out)
      : LinesWriter(options, out),
        csv_(csv),
        separator_(csv != nullptr ? csv->separator : '\t'),
        time_(local_zone,
              csv != nullptr && csv->spreadsheet_times ? TimeForm::kWithoutOffset : TimeForm::kIso),
        items_(MakeItemWriter(options, csv != nullptr ? Format::kCsv : Format::kTsv, zone,
                              written_)) {}

  // CSV's header, for a spreadsheet; TSV's lines are a log's, one line each, for less, grep,
  // tail -F and lnav, and have none.
  void Begin() override {
    if (csv_ == nullptr) return;
    std::string header;
    if (csv_ != nullptr && csv_->bom) header += "\xEF\xBB\xBF";
    for (const Field& field : kFields) {
      if (field.id == FieldId::kTimeSeconds) {
        if (offset_column()) (header += separator_) += kUtcOffsetColumn;
        (header += separator_) += field.key;
        (header += separator_) += kRecordLineKey;
        (header += separator_) += kTextKey;
        continue;
      }
      if (field.id != FieldId::kTime) header += separator_;
      header += field.key;
    }
    header += '\n';
    Write(header);
  }

 private:
  bool offset_column() const { return csv_ != nullptr && csv_->spreadsheet_times; }

  void RecordFields(const RecordView& record, std::string& fields) override {
    written_.text.clear();
    ItemFieldsAfter(*items_, written_, record, offset_column() ? 3 : 2, separator_, fields);
  }

  char* WriteLine(const Line& line, std::string& out) override {
    char* at = Room(out, line);
    const char separator = separator_;
    if (line.time != 0) {
      at = time_.Put(at, line.time);
      if (offset_column()) {
        *at++ = separator;
        at = time_.PutOffset(at);
      }
      *at++ = separator;
      at = seconds_.Put(at, line.time);
    } else {
      if (offset_column()) *at++ = separator;
      *at++ = separator;
    }
    *at++ = separator;
    if (line.record_line != 0) at = PutDecimal(at, std::uint32_t{line.record_line});
    *at++ = separator;
    at = csv_ != nullptr ? PutCsvName(at, line.text, options_.raw_names)
                         : PutTsvName(at, line.text, options_.raw_names);
    if (line.record_line != 0) {
      at = PutText(at, line.fields);
    } else {
      for (std::size_t i = 0; i < kItemFieldsAfterTime; ++i) *at++ = separator;
    }
    *at++ = '\n';
    return at;
  }

  static constexpr std::size_t kItemFieldsAfterTime = std::size(kFields) - 2;

  const CsvFlavour* csv_;
  char separator_;
  TimeWriter time_;
  RunningDecimal seconds_;
  StringOutput written_;
  std::unique_ptr<ItemSink> items_;
};

// JSON lines: the line's time, which line of a record it is, its text, and a record's fields
// from its direction on.
class JsonLines final : public LinesWriter {
 public:
  JsonLines(const Options& options, const LocalZone& zone, Output& out)
      : LinesWriter(options, out),
        time_(zone, TimeForm::kIso),
        items_(MakeItemWriter(Format::kJsonl, options.raw_names, zone, written_, false,
                              options.as_plugin)) {}

 private:
  void RecordFields(const RecordView& record, std::string& fields) override {
    written_.text.clear();
    items_->Add(record);
    std::string_view line = written_.text;
    const std::size_t direction = line.find(",\"direction\":");
    if (direction == std::string_view::npos) return;
    line.remove_prefix(direction);
    while (!line.empty() && (line.back() == '\n' || line.back() == '}')) line.remove_suffix(1);
    fields.assign(line);
  }

  char* WriteLine(const Line& line, std::string& out) override {
    char* at = Room(out, line);
    if (line.time != 0) {
      at = PutText(at, "{\"time\":\"");
      at = time_.Put(at, line.time);
      at = PutText(at, "\",\"time_seconds\":");
      at = seconds_.Put(at, line.time);
    } else {
      at = PutText(at, "{\"time\":null,\"time_seconds\":null");
    }
    if (line.record_line != 0) {
      at = PutText(at, ",\"record_line\":");
      at = PutDecimal(at, std::uint32_t{line.record_line});
    }
    at = PutText(at, ",\"text\":");
    at = PutJsonName(at, line.text, options_.raw_names);
    at = PutText(at, line.fields);
    at = PutText(at, "}\n");
    return at;
  }

  TimeWriter time_;
  RunningDecimal seconds_;
  StringOutput written_;
  std::unique_ptr<ItemSink> items_;
};

// The table: the time, a mark that joins a record's two lines, the text.
class TableLines final : public LinesWriter {
 public:
  TableLines(const Options& options, const LocalZone& zone, Output& out)
      : LinesWriter(options, out), time_(zone, TimeForm::kTable), utc_(zone == nullptr) {}

  void Begin() override {
    Write(utc_ ? "TIME (UTC)          TEXT\n" : "TIME                      TEXT\n");
  }

 private:
  void RecordFields(const RecordView&, std::string&) override {}

  char* WriteLine(const Line& line, std::string& out) override {
    char* at = Room(out, line);
    char* const time_end = at + (utc_ ? 19 : 25);
    if (line.time != 0) at = time_.Put(at, line.time);
    while (at < time_end) *at++ = ' ';
    *at++ = ' ';
    // A record's first line opens a bracket that its name line closes.
    at = PutText(at, line.record_line == 1 ? "┌ " : line.record_line != 0 ? "└ " : "  ");
    at = PutTsvName(at, line.text, options_.raw_names);
    *at++ = '\n';
    return at;
  }

  TimeWriter time_;
  bool utc_;
};

}  // namespace

std::unique_ptr<LinesSink> MakeLinesWriter(const Options& options, Format format,
                                           const TimeZone& zone, Output& out) {
  const LocalZone local_zone = ShowsLocalTime(options) ? &zone : nullptr;
  switch (format) {
    case Format::kTable:
      return std::make_unique<TableLines>(options, local_zone, out);
    case Format::kTsv:
      return std::make_unique<DelimitedLines>(options, nullptr, zone, local_zone, out);
    case Format::kCsv:
      return std::make_unique<DelimitedLines>(options, &options.csv, zone, local_zone, out);
    case Format::kJsonl:
      return std::make_unique<JsonLines>(options, local_zone, out);
  }
  return nullptr;
}

}  // namespace kelpalog
