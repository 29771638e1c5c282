// However a reading ends, what it saw is said: at the input's end, and where the input fails
// part-way (a gzip archive cut short), on one thread and on several. A log of 20,000 records, a
// third of them named Иванов, which the plug-in's reading passes over: the count of those read
// (asked for with --verbose) comes out before the failure, as it does at the end of the whole
// archive. With --as-plugin the count says what is missing, the log's last record included.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/base/output.h"
#include "cli/input/decompress_source.h"
#include "cli/input/memory_source.h"
#include "cli/run/log_reader.h"

namespace kelpalog {
namespace {

class NoteList final : public Reporter {
 public:
  void Note(std::string_view message) override { notes.emplace_back(message); }
  std::vector<std::string> notes;
};

const std::string kIvanov = "\x88\xA2\xA0\xAD\xAE\xA2 \x88.\x88.";  // Иванов И.И. in CP866

std::string Log(int records) {
  std::string log = "30/12 09:00:00 \xe5 opened\r\n";
  for (int i = 0; i < records; ++i) {
    const std::string stamp = "30/12 10:" + std::to_string(10 + i / 600 % 50) + ":" +
                              std::to_string(10 + i / 10 % 50) + " ";
    log += stamp + "\xFE \x82x Conn.ID " + std::to_string(i) + "\r\n" + stamp + "\xFE " +
           (i % 3 == 0 ? kIvanov : "Petrov " + std::to_string(i)) + ", msgs 1/2 time: 0:00:05\r\n";
  }
  return log;
}

std::string Gzipped(const std::string& text) {
  std::string path = ::testing::TempDir() + "reading_end_test_XXXXXX";
  const int fd = ::mkstemp(path.data());
  EXPECT_NE(fd, -1);
  ::close(fd);
  std::ofstream(path, std::ios::binary) << text;
  FILE* pipe = ::popen(("gzip -c < '" + path + "'").c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string archive;
  for (int c; (c = std::fgetc(pipe)) != EOF;) archive.push_back(static_cast<char>(c));
  EXPECT_EQ(::pclose(pipe), 0);
  std::remove(path.c_str());
  return archive;
}

struct Reading {
  std::size_t ivanovs = 0;  // items named Иванов
  std::vector<std::string> notes;
  std::string failure;
};

Reading Read(const std::string& archive, unsigned jobs, bool as_plugin = false) {
  Options options;
  options.verbose = true;
  options.as_plugin = as_plugin;
  options.today = kelpa::DateParts{.year = 2026, .day = 5, .month = 1};
  options.zone = kelpa::ZoneSettings{-10800, false};
  options.jobs = jobs;
  options.segment_bytes = 4096;  // many segments on threads
  options.format = Format::kJsonl;
  StringOutput out;
  NoteList reporter;
  LogReader reader(options, Format::kJsonl, out, reporter);
  const auto source =
      MaybeDecompress(std::make_unique<MemorySource>(std::span(
                          reinterpret_cast<const unsigned char*>(archive.data()), archive.size())),
                      "mail.log.gz");
  Reading reading;
  try {
    reader.Read("mail.log.gz", *source);
  } catch (const InputError& error) {
    reading.failure = error.what();
  }
  reader.Finish();
  for (std::size_t at = 0; (at = out.text.find("\"name\":\"Иванов", at)) != std::string::npos;) {
    ++reading.ivanovs;
    ++at;
  }
  reading.notes = std::move(reporter.notes);
  return reading;
}

std::string HiddenNote(std::size_t count) {
  return "mail.log.gz: " + std::to_string(count) +
         " records have a name beginning with В or И; all are shown here, and the plug-in's "
         "reading would pass over them (--as-plugin reads as the plug-in does)";
}

TEST(ReadingEnd, ACutArchiveSaysWhatTheReadingSawBeforeItsFailure) {
  const std::string archive = Gzipped(Log(20000));
  const std::string cut = archive.substr(0, archive.size() / 2);
  for (const unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    const Reading whole = Read(archive, jobs);
    EXPECT_EQ(whole.failure, "");
    EXPECT_EQ(whole.ivanovs, 6667u);
    EXPECT_EQ(whole.notes, std::vector<std::string>{HiddenNote(6667)});

    const Reading part = Read(cut, jobs);
    EXPECT_EQ(part.failure, "mail.log.gz: truncated gzip data");
    EXPECT_GT(part.ivanovs, 1000u);
    EXPECT_LT(part.ivanovs, 6667u);
    EXPECT_EQ(part.notes, std::vector<std::string>{HiddenNote(part.ivanovs)});
  }
}

TEST(ReadingEnd, AsPluginCountsTheRecordsItPassesOver) {
  // Records 0, 3, ..., 19998 are named Иванов: the last record is one of them.
  const std::string archive = Gzipped(Log(19999));
  for (const unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    const Reading reading = Read(archive, jobs, true);
    EXPECT_EQ(reading.failure, "");
    EXPECT_EQ(reading.ivanovs, 0u);
    EXPECT_EQ(reading.notes, std::vector<std::string>{
                                 "mail.log.gz: 6667 records are not shown: the plug-in's reading "
                                 "passes over a record whose name begins with В or И (run "
                                 "without --as-plugin to see them)"});
  }
}

}  // namespace
}  // namespace kelpalog
