#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelpalog {

// Columns of UTF-8 text aligned for a terminal: the first left-aligned, the others (numbers)
// right-aligned, each as wide as its widest cell counted in characters, two spaces apart. A row
// may end in a cell of free text (a bar) that is not aligned. Rows are kept until AppendTo, so
// that the widths fit them all: for tables of a few hundred rows.
class TextTable {
 public:
  explicit TextTable(std::vector<std::string> headings);
  void AddRow(std::vector<std::string> cells, std::string trailing = {});
  void AppendTo(std::string& out) const;
  // The characters of a line's aligned cells, without the free text after them.
  std::size_t Width() const;

 private:
  struct Row {
    std::vector<std::string> cells;
    std::string trailing;
  };
  std::vector<Row> rows_;  // the headings first
  std::vector<std::size_t> widths_;
};

// Characters in UTF-8 text: the bytes that do not continue a character.
std::size_t Characters(const std::string& text);

}  // namespace kelpalog
