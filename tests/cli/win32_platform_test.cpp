// The Windows edges of kelpalog, run under wine64: wildcards expanded by the program, inputs
// read through CreateFileW and ReadFile, a followed file's share modes and identity, and the handle
// output's buffering.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/base/win32_text.h"
#include "cli/input/file_identity_win32.h"
#include "cli/input/follow_source.h"
#include "cli/input/input_source.h"
#include "cli/output/console_output_win32.h"
#include "cli/program/wildcards_win32.h"

namespace kelpalog {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the temporary one, named in UTF-8, removed with what it holds.
class TempFolder : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kelpalog-test-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Path(const std::string& utf8_name) const {
    return Narrow(root_.wstring()) + "\\" + utf8_name;
  }
  void Make(const std::string& utf8_name, const std::string& bytes) const {
    std::ofstream(fs::path(Widen(Path(utf8_name))), std::ios::binary) << bytes;
  }

 private:
  fs::path root_;
};

using WildcardTest = TempFolder;

TEST_F(WildcardTest, ExpandsTheLastComponentInNameOrder) {
  for (const char* name : {"b.log", "a.log", "c.logs", "\xD0\x96.LOG", "notes.txt"})
    Make(name, "x");
  fs::create_directory(fs::path(Widen(Path("folder.log"))));
  const std::string folder = Path("");

  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // Only files, only the long names, sorted; a Cyrillic name matched without regard to case.
      {{folder + "*.log"}, {folder + "a.log", folder + "b.log", folder + "\xD0\x96.LOG"}},
      {{"-f", "csv", folder + "?.TXT", folder + "n?tes.*"},
       {"-f", "csv", folder + "?.TXT", folder + "notes.txt"}},
      // Matching nothing, an option and a folder's wildcard stay as written.
      {{folder + "*.none", "--since=*", folder + "*\\b.log"},
       {folder + "*.none", "--since=*", folder + "*\\b.log"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    EXPECT_EQ(ExpandWildcards(c.arguments), c.expected);
  }
}

TEST(WildcardMatchTest, Patterns) {
  EXPECT_TRUE(MatchesWildcard(L"*", L""));
  EXPECT_TRUE(MatchesWildcard(L"*a*b", L"xxaxxab"));
  EXPECT_TRUE(MatchesWildcard(L"m?il.LOG", L"mail.log"));
  EXPECT_FALSE(MatchesWildcard(L"*.log", L"mail.logs"));
  EXPECT_FALSE(MatchesWildcard(L"?", L""));
  EXPECT_FALSE(MatchesWildcard(L"a*c", L"abcd"));
}

using InputSourceTest = TempFolder;

std::string ReadAll(ByteSource& source, std::size_t chunk) {
  std::string text;
  std::vector<unsigned char> buffer(chunk);
  while (const std::size_t got = source.Read(buffer))
    text.append(buffer.begin(), buffer.begin() + got);
  return text;
}

TEST_F(InputSourceTest, ReadsAFileByItsUtf8NameInChunks) {
  const std::string bytes = "\xFE\r\n" + std::string(100000, 'x') + "\xFE";
  Make("\xD0\xB6\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB.log", bytes);
  const auto source = OpenInputSource(Path("\xD0\xB6\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB.log"));
  EXPECT_EQ(ReadAll(*source, 4096), bytes);
}

TEST_F(InputSourceTest, ReadsUpToTheSizeAtOpening) {
  Make("growing.log", "first");
  const auto source = OpenInputSource(Path("growing.log"));
  std::ofstream(fs::path(Widen(Path("growing.log"))), std::ios::binary | std::ios::app) << "more";
  EXPECT_EQ(ReadAll(*source, 3), "first");
}

TEST_F(InputSourceTest, AFileThatShrinksIsAnErrorNamingTheOffset) {
  Make("shrinking.log", std::string(10000, 'x'));
  const std::string path = Path("shrinking.log");
  const auto source = OpenInputSource(path);
  std::vector<unsigned char> buffer(4000);
  ASSERT_EQ(source->Read(buffer), 4000u);
  fs::resize_file(fs::path(Widen(path)), 6000);  // the log is shared for writing
  ASSERT_EQ(source->Read(buffer), 2000u);
  try {
    source->Read(buffer);
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()),
              path + ": the file shrank while it was read, at offset 6000");
  }
}

TEST_F(InputSourceTest, ErrorsWordedAsOnPosix) {
  fs::create_directory(fs::path(Widen(Path("folder"))));
  const std::pair<std::string, std::string> cases[] = {
      {Path("missing.log"), "No such file or directory"},
      {Path("missing\\folder\\a.log"), "No such file or directory"},
      {Path("folder"), "Is a directory"},
  };
  for (const auto& [path, message] : cases) {
    try {
      OpenInputSource(path);
      ADD_FAILURE() << path << " opened";
    } catch (const InputError& error) {
      EXPECT_EQ(std::string(error.what()), path + ": " + message);
    }
  }
}

using FollowedSourceTest = TempFolder;

struct NoteList : Reporter {
  void Note(std::string_view message) override { notes.emplace_back(message); }
  std::vector<std::string> notes;
};

// The bytes a followed source gives until it pauses, and why it paused.
std::pair<std::string, ByteSource::Pause> ReadUntilPause(ByteSource& source) {
  std::string text;
  unsigned char buffer[64];
  while (const std::size_t got = source.Read(buffer)) text.append(buffer, buffer + got);
  return {text, source.WhyNoBytes()};
}

// A writer that opens the log for appending and lets others only read, as log writers do: it
// still can, and can rename and delete the log, while kelpalog follows it.
TEST_F(FollowedSourceTest, TheWriterAppendsRenamesAndDeletesTheHeldFile) {
  using Pause = ByteSource::Pause;
  Make("mail.log", "first\n");
  const std::wstring path = Widen(Path("mail.log"));
  NoteList reporter;
  FollowSettings settings;
  settings.hold = std::chrono::milliseconds(50);
  settings.poll = std::chrono::milliseconds(20);
  const auto source = OpenFollowedSource(Path("mail.log"), reporter, settings);
  EXPECT_EQ(ReadUntilPause(*source), std::make_pair(std::string("first\n"), Pause::kIdle));

  const HANDLE writer = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(writer, "second\n", 7, &written, nullptr));
  EXPECT_EQ(ReadUntilPause(*source), std::make_pair(std::string("second\n"), Pause::kIdle));
  CloseHandle(writer);

  ASSERT_TRUE(MoveFileExW(path.c_str(), Widen(Path("mail.log.1")).c_str(), 0)) << GetLastError();
  Make("mail.log", "third\n");
  EXPECT_EQ(ReadUntilPause(*source), std::make_pair(std::string(), Pause::kRestart));
  EXPECT_EQ(ReadUntilPause(*source), std::make_pair(std::string("third\n"), Pause::kIdle));

  const std::string replaced =
      Path("mail.log") + ": the file was replaced; following the new one from its start";
  EXPECT_EQ(reporter.notes, std::vector<std::string>({replaced}));
  EXPECT_TRUE(DeleteFileW(path.c_str())) << GetLastError();
}

// A followed file is told from the one its name leads to by their identities, each read from a
// handle opened by the name. One read after the name has gone (renamed here; under Wine a removal
// is the same) is still the file's: Wine's volume serial for such a handle, 0, once made a log
// opened just before its removal look like a new one. A file made again under the name differs.
using FileIdentityTest = TempFolder;

TEST_F(FileIdentityTest, StaysOnceTheNameHasGoneAndDiffersForTheNextFile) {
  const std::wstring path = Widen(Path("mail.log"));
  const auto open = [&] {
    return CreateFileW(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  Make("mail.log", "first\n");
  const HANDLE first = open();
  ASSERT_NE(first, INVALID_HANDLE_VALUE) << GetLastError();
  FileIdentity opened, renamed, next;
  ASSERT_TRUE(IdentityOf(first, path, opened));
  ASSERT_TRUE(MoveFileExW(path.c_str(), Widen(Path("mail.log.1")).c_str(), 0)) << GetLastError();
  ASSERT_TRUE(IdentityOf(first, path, renamed));
  EXPECT_EQ(renamed, opened);

  Make("mail.log", "second\n");
  const HANDLE second = open();
  ASSERT_NE(second, INVALID_HANDLE_VALUE) << GetLastError();
  ASSERT_TRUE(IdentityOf(second, path, next));
  EXPECT_NE(next, opened);
  CloseHandle(second);
  CloseHandle(first);
}

// -F: a log not there yet is waited for, and read from its start once it is there; without -F
// it is an error worded as on Linux.
TEST_F(FollowedSourceTest, WaitsForAMissingFileOnlyWhenAskedTo) {
  const std::string path = Path("later.log");
  NoteList reporter;
  FollowSettings settings;
  settings.hold = std::chrono::milliseconds(50);
  settings.poll = std::chrono::milliseconds(20);
  try {
    OpenFollowedSource(path, reporter, settings);
    ADD_FAILURE() << "opened";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()), path + ": No such file or directory");
  }
  settings.wait_for_file = true;
  const auto source = OpenFollowedSource(path, reporter, settings);
  Make("later.log", "first\n");
  EXPECT_EQ(ReadUntilPause(*source),
            std::make_pair(std::string("first\n"), ByteSource::Pause::kIdle));
  EXPECT_EQ(reporter.notes, std::vector<std::string>(
                                {path + ": No such file or directory; waiting for it to appear",
                                 path + ": the file has appeared; following it"}));
}

// The handle output's buffering, written to a file and read back: the same pieces as FdOutput's.
TEST(HandleOutputTest, KeepsTheOrderAcrossFullBuffersAndWritesLargerThanIt) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  constexpr std::size_t kSize = HandleOutput::kBufferSize;
  const std::string pieces[] = {"first line\n",
                                std::string(kSize - 11, 'a'),
                                "b",
                                std::string(kSize + 3, 'c'),
                                std::string(kSize, 'd'),
                                "last\n"};
  HandleOutput out(reinterpret_cast<void*>(_get_osfhandle(_fileno(file))));
  std::string expected;
  for (const std::string& piece : pieces) {
    out.Write(piece);
    expected += piece;
  }
  out.Flush();
  std::string written(expected.size() + 1, '\0');
  std::rewind(file);
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  EXPECT_EQ(written, expected);  // byte for byte: no line end is made CRLF
}

}  // namespace
}  // namespace kelpalog
