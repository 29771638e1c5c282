/*
 * Lays out a table in two passes: AddRow stores rows and widens the columns, then AppendTo pads
 * cells to the final widths.
 */
#include "cli/format/text_table.h"

#include <algorithm>
#include <utility>

namespace kelpalog {

std::size_t Characters(const std::string& text) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so "é" (C3 A9) counts once.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
}

TextTable::TextTable(std::vector<std::string> headings) {
  AddRow(std::move(headings));
}

void TextTable::AddRow(std::vector<std::string> cells, std::string trailing) {
  // Never shrinks, so after a short row the widths still cover the longer ones.
  widths_.resize(std::max(widths_.size(), cells.size()), 0);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    widths_[i] = std::max(widths_[i], Characters(cells[i]));
  }
  rows_.push_back({std::move(cells), std::move(trailing)});
}

std::size_t TextTable::Width() const {
  // Widths 5, 3 and 4 give 4 + 12 = 16; with no columns, size() - 1 would wrap around.
  std::size_t width = widths_.empty() ? 0 : 2 * (widths_.size() - 1);
  for (const std::size_t column : widths_) width += column;
  return width;
}

void TextTable::AppendTo(std::string& out) const {
  for (const Row& row : rows_) {
    // Bounds the trimming below, which must not eat spaces already in `out`.
    const std::size_t line_start = out.size();
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      const std::string& cell = row.cells[i];
      const std::size_t padding = widths_[i] - Characters(cell);
      if (i != 0) out += "  ";
      if (i != 0) out.append(padding, ' ');
      out += cell;
      if (i == 0) out.append(padding, ' ');
    }
    if (!row.trailing.empty()) {
      out += "  ";
      out += row.trailing;
    }
    // A left-aligned last cell leaves no spaces at the line's end.
    while (out.size() > line_start && out.back() == ' ') out.pop_back();
    out += '\n';
  }
}

}  // namespace kelpalog
