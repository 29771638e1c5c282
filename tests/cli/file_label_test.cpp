/*
 * Passes pieces of writer output to FileLabel::Put and compares what it appends to a string with
 * exact expected text. In TSV, CSV and JSON lines the file's name goes on every line, as a first
 * column or key. The table gets a banner instead, placed according to the two last flags of each
 * call.
 */
#include "cli/format/file_label.h"

#include <gtest/gtest.h>

#include <string>

namespace kelpalog {
namespace {

struct Case {
  const char* what;
  Format format;
  CsvFlavour csv;
  const char* name;
  const char* lines;  // a writer's output: its header row first
  const char* expected;
};

TEST(FileLabel, EveryLineOfEachFormatNamesItsFile) {
  // The name is escaped by each format's own rules: a tab in TSV becomes a backslash and t, a
  // quote in CSV is doubled, a quote in JSON gets a backslash. The header's own cell, file, stays
  // unquoted even in CSV.
  const Case cases[] = {
      {"tsv: a first column, its title in the header",
       Format::kTsv,
       {},
       "a\tb.log",
       "time\tname\n1\tx\n2\ty\n",
       "file\ttime\tname\na\\tb.log\t1\tx\na\\tb.log\t2\ty\n"},
      {"csv: always quoted, so that the separator and quotes stay in one cell",
       Format::kCsv,
       {';', false, false},
       "a;\"b\".log",
       "time;name\n1;x\n",
       "file;time;name\n\"a;\"\"b\"\".log\";1;x\n"},
      {"csv: the byte-order mark stays first, a formula is guarded",
       Format::kCsv,
       {',', true, false},
       "=1.log",
       "\xEF\xBB\xBFtime,name\n1,x\n",
       "\xEF\xBB\xBF"
       "file,time,name\n\"'=1.log\",1,x\n"},
      {"jsonl: a first key",
       Format::kJsonl,
       {},
       "\"q\".log",
       "{\"time\":1}\n{\"time\":2}\n",
       "{\"file\":\"\\\"q\\\".log\",\"time\":1}\n{\"file\":\"\\\"q\\\".log\",\"time\":2}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FileLabel label(c.format, c.csv, c.name);
    std::string out;
    // JSON lines have no header row, so their first line must be labelled with the name like the
    // rest.
    const bool has_header = c.format != Format::kJsonl;
    EXPECT_TRUE(label.Put(out, c.lines, has_header, true, true));
    EXPECT_EQ(out, c.expected);
  }
}

TEST(FileLabel, TheTableShowsTheFileWhenItChanges) {
  const FileLabel label(Format::kTable, {}, "b.log");
  std::string out;
  EXPECT_FALSE(label.Put(out, "TIME NAME\n", true, true, true));  // the header alone: no banner
  EXPECT_TRUE(label.Put(out, "1 x\n", false, true, true));
  EXPECT_TRUE(label.Put(out, "2 y\n", false, false, false));  // still this file's: as it is
  EXPECT_TRUE(label.Put(out, "3 z\n", false, true, false));   // after another file's
  // One string gathers all four calls. The blank line comes only before the second banner, where
  // the last flag is false; the first banner follows the header directly.
  EXPECT_EQ(out, "TIME NAME\n==> b.log <==\n1 x\n2 y\n\n==> b.log <==\n3 z\n");
}

}  // namespace
}  // namespace kelpalog
