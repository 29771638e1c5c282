// The field table against what is made from it: each writer's fields in the table's order and of
// its kinds, and the shipped lnav format.
//
// After a change of the table, the shipped lnav format is rewritten with
//   KELPALOG_WRITE_LNAV_FORMAT=1 build/native/tests/cli/kelpalog_unit_tests
//   --gtest_filter='FieldTable.*'

#include "cli/format/field_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "cli/base/output.h"
#include "cli/format/item_writers.h"
#include "cli/format/lnav_format.h"

namespace kelpalog {
namespace {

std::vector<std::string> Split(std::string_view line, char separator) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = line.find(separator, start);
    parts.emplace_back(line.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Built by appending: GCC 12 warns wrongly (-Wrestrict) of the inlined "\"" + std::string.
std::string Quoted(std::string_view text) {
  return std::string("\"").append(text).append("\"");
}

// The header and the first item's line of a format, for an item with a stamp or without.
std::vector<std::string> Lines(Format format, bool dated) {
  kelpa::LogItem item{};
  item.time = dated ? 1766901549 : 0;
  item.clock_seconds = 203;
  item.left_number = 4;
  item.right_number = 60;
  std::strcpy(item.name, "name");
  item.direction = 'I';
  item.c_number = 1041;
  StringOutput out;
  const auto writer = MakeItemWriter(format, false, out);
  writer->Begin();
  writer->Add(RecordView{item, 119});
  return Split(out.text.substr(0, out.text.size() - 1), '\n');
}

TEST(FieldTable, DelimitedColumnsAreTheRowsInOrder) {
  for (const Format format : {Format::kCsv, Format::kTsv}) {
    const char separator = format == Format::kCsv ? ',' : '\t';
    for (const bool dated : {true, false}) {
      const std::vector<std::string> lines = Lines(format, dated);
      ASSERT_EQ(lines.size(), 2u);
      const std::vector<std::string> header = Split(lines[0], separator);
      ASSERT_EQ(header.size(), std::size(kFields));
      for (std::size_t i = 0; i < header.size(); ++i) EXPECT_EQ(header[i], kFields[i].key);
      EXPECT_EQ(Split(lines[1], separator).size(), std::size(kFields)) << lines[1];
      EXPECT_EQ(Split(lines[1], separator).back(), "119");
    }
  }
}

// Each key in the table's order, and a value of its kind: a string or null, an integer or null.
TEST(FieldTable, JsonKeysAreTheRowsInOrderWithValuesOfTheirKinds) {
  for (const bool dated : {true, false}) {
    const std::vector<std::string> lines = Lines(Format::kJsonl, dated);
    ASSERT_EQ(lines.size(), 1u);
    std::string_view rest = lines[0];
    ASSERT_EQ(rest.front(), '{');
    rest.remove_prefix(1);
    for (const Field& field : kFields) {
      SCOPED_TRACE(std::string(field.key));
      const std::string key = Quoted(field.key) + ":";
      ASSERT_EQ(rest.substr(0, key.size()), key) << rest;
      rest.remove_prefix(key.size());
      const std::size_t end =
          rest.front() == '"' ? rest.find('"', 1) + 1 : rest.find_first_of(",}");
      const std::string_view value = rest.substr(0, end);
      if (value != "null") {
        const bool is_string = value.front() == '"';
        EXPECT_EQ(is_string, field.kind == JsonKind::kString) << value;
        if (!is_string) {
          EXPECT_EQ(value.find_first_not_of("-0123456789"), std::string::npos) << value;
        }
      }
      rest.remove_prefix(end + 1);
    }
    // Then the retired keys, each with its field's value: 4 and 60 here.
    EXPECT_EQ(rest, "\"left_number\":4,\"right_number\":60}");
  }
}

TEST(FieldTable, TableHeaderIsTheTableColumnsInOrder) {
  const std::vector<std::string> lines = Lines(Format::kTable, true);
  ASSERT_EQ(lines.size(), 2u);
  std::vector<std::string> titles;
  for (const std::string& word : Split(lines[0], ' ')) {
    if (!word.empty() && word != "(UTC)") titles.push_back(word);
  }
  ASSERT_EQ(titles.size(), std::size(kTableColumns));
  for (std::size_t i = 0; i < titles.size(); ++i) {
    EXPECT_EQ(titles[i], FieldOf(kTableColumns[i].field).table_title);
  }
  // Each fixed-width column's title ends where its values end, or starts where they start.
  EXPECT_EQ(lines[0].find("OFFSET") + 6, lines[1].find("119") + 3);
  EXPECT_EQ(lines[0].find("NAME"), lines[1].find("name"));
}

TEST(FieldTable, ShippedLnavFormatIsTheOneMadeFromTheTable) {
  const std::string path = KELPALOG_SOURCE_DIR "/cli/kelpalog_lnav.json";
  const std::string made = LnavFormat();
  if (std::getenv("KELPALOG_WRITE_LNAV_FORMAT") != nullptr) {
    std::ofstream(path, std::ios::binary) << made;
  }
  std::ifstream file(path, std::ios::binary);
  const std::string shipped{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_EQ(shipped, made) << path
                           << " differs from the format made from the field table: rewrite it "
                              "with KELPALOG_WRITE_LNAV_FORMAT=1 (see this test's file)";
  for (const Field& field : kFields) {
    EXPECT_NE(made.find(Quoted(field.key)), std::string::npos) << field.key;
  }
}

}  // namespace
}  // namespace kelpalog
