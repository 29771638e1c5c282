// FdOutput's buffering, written to a file and read back (POSIX only: Windows writes through
// HandleOutput, tested in win32_platform_test.cpp).

#include "cli/output/fd_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kelpalog {
namespace {

// What FdOutput writes, read back from a temporary file.
class FdOutputFile : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(file_, nullptr); }
  void TearDown() override { std::fclose(file_); }

  int Fd() const { return fileno(file_); }
  std::string Written() const {
    std::string text(static_cast<std::size_t>(lseek(Fd(), 0, SEEK_END)), '\0');
    lseek(Fd(), 0, SEEK_SET);
    EXPECT_EQ(read(Fd(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    return text;
  }

 private:
  std::FILE* file_ = std::tmpfile();
};

TEST_F(FdOutputFile, KeepsTheOrderAcrossFullBuffersAndWritesLargerThanIt) {
  constexpr std::size_t kSize = FdOutput::kBufferSize;
  const std::string pieces[] = {
      "first line\n",
      std::string(kSize - 11, 'a'),  // fills the buffer exactly
      "b",
      std::string(kSize + 3, 'c'),  // larger than the buffer: goes straight out
      std::string(kSize, 'd'),      // exactly the buffer's size
      "last",
  };
  FdOutput out(Fd());
  std::string expected;
  for (const std::string& piece : pieces) {
    out.Write(piece);
    expected += piece;
  }
  out.Flush();
  out.Flush();  // an empty flush writes nothing
  EXPECT_EQ(Written(), expected);
}

// Pieces go as one write of them joined would: into the buffer while they fit together, else
// straight out after what is buffered, in as many system calls as it takes.
TEST_F(FdOutputFile, WritesPiecesInOrderWhetherBufferedOrSentStraightOn) {
  constexpr std::size_t kSize = FdOutput::kBufferSize;
  const std::string small(100, 's');
  const std::string big(kSize / 3, 'b');
  std::vector<std::string> many;  // more pieces than one system call takes
  for (int i = 0; i < 200; ++i)
    many.push_back(std::string(static_cast<std::size_t>(i) * 37, 'a' + i % 26));
  const std::vector<std::vector<std::string_view>> writes = {
      {small, "", small},   // buffered
      {big, big, big, ""},  // more than the buffer together: out after the buffered bytes
      {},
      {big, small},  // fits after a flush
      {std::string_view(many[0]), std::string_view(many[1])},
      std::vector<std::string_view>(many.begin(), many.end()),
  };
  FdOutput out(Fd());
  std::string expected;
  for (const auto& pieces : writes) {
    out.WritePieces(pieces);
    for (const std::string_view piece : pieces) expected += piece;
    out.Write("|");
    expected += "|";
  }
  out.Flush();
  EXPECT_EQ(Written(), expected);
}

#ifdef F_SETPIPE_SZ
// A pipe is widened to the system's limit, and what is written through it arrives whole.
TEST(FdOutputPipe, WidensThePipeToTheSystemsLimit) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  long limit = 0;
  std::FILE* limit_file = std::fopen("/proc/sys/fs/pipe-max-size", "r");
  ASSERT_NE(limit_file, nullptr);
  ASSERT_EQ(std::fscanf(limit_file, "%ld", &limit), 1);
  std::fclose(limit_file);
  {
    FdOutput out(ends[1]);
    EXPECT_GE(fcntl(ends[1], F_GETPIPE_SZ), limit);
    out.Write("through the pipe\n");
    out.Flush();
  }
  char text[32] = {};
  EXPECT_EQ(read(ends[0], text, sizeof text), 17);
  EXPECT_STREQ(text, "through the pipe\n");
  close(ends[0]);
  close(ends[1]);
}
#endif

}  // namespace
}  // namespace kelpalog
