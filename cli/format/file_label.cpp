#include "cli/format/file_label.h"

#include "cli/format/text_escape.h"

namespace kelpalog {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Always quoted, whichever separator is chosen; a name that a spreadsheet would take for a
// formula gets the apostrophe that the name column's cells get.
std::string CsvCell(std::string_view text) {
  std::string cell = "\"";
  if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos) {
    cell += '\'';
  }
  for (const char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + '"';
}

// The length of the first line of `lines`, its line end included.
std::size_t FirstLineLength(std::string_view lines) {
  const std::size_t end = lines.find('\n');
  return end == std::string_view::npos ? lines.size() : end + 1;
}

}  // namespace

FileLabel::FileLabel(Format format, const CsvFlavour& csv, std::string_view name)
    : format_(format) {
  switch (format) {
    case Format::kTable:
      banner_ = "==> ";
      AppendTsvField(banner_, name);  // a control byte in the name stays visible
      banner_ += " <==\n";
      break;
    case Format::kTsv:
      AppendTsvField(cell_, name);
      cell_ += '\t';
      header_cell_ = "file\t";
      break;
    case Format::kCsv:
      cell_ = CsvCell(name) + csv.separator;
      header_cell_ = std::string("file") + csv.separator;
      break;
    case Format::kJsonl:
      cell_ = "{\"file\":";
      AppendJsonString(cell_, name, false);
      cell_ += ',';
      break;
  }
}

void FileLabel::PutLine(std::string& into, std::string_view line, bool header) const {
  if (format_ == Format::kJsonl) {
    // An item's object, "{...}": the key goes in after its brace.
    if (!line.empty() && line.front() == '{') line.remove_prefix(1);
    into += cell_;
  } else if (header) {
    if (line.starts_with(kByteOrderMark)) {
      into += kByteOrderMark;
      line.remove_prefix(kByteOrderMark.size());
    }
    into += header_cell_;
  } else {
    into += cell_;
  }
  into += line;
}

bool FileLabel::Put(std::string& into, std::string_view lines, bool header_first, bool changed,
                    bool first) const {
  if (format_ == Format::kTable) {
    if (header_first) {
      const std::size_t end = FirstLineLength(lines);
      into += lines.substr(0, end);
      lines.remove_prefix(end);
    }
    if (lines.empty()) return false;
    if (changed) {
      if (!first) into += '\n';
      into += banner_;
    }
    into += lines;
    return true;
  }
  bool header = header_first;
  bool items = false;
  while (!lines.empty()) {
    const std::size_t end = FirstLineLength(lines);
    PutLine(into, lines.substr(0, end), header);
    items = items || !header;
    header = false;
    lines.remove_prefix(end);
  }
  return items;
}

}  // namespace kelpalog
