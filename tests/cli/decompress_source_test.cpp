// MaybeDecompress through the ByteSource interface: archives made here with the system's gzip,
// xz, zstd and bzip2 tools, read back from an in-memory source in chunks of several sizes.

#include "cli/input/decompress_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kelpalog {
namespace {

using Bytes = std::vector<unsigned char>;

// Hands out its bytes at most `chunk` at a time, as a pipe may.
class MemorySource final : public ByteSource {
 public:
  MemorySource(Bytes bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::size_t Read(std::span<unsigned char> into) override {
    const std::size_t count = std::min({into.size(), chunk_, bytes_.size() - at_});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, into.begin());
    at_ += count;
    return count;
  }

 private:
  Bytes bytes_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

// Lines that do not compress to nothing, so that an archive spans many blocks.
Bytes SomeText(std::size_t lines) {
  std::string text;
  unsigned state = 12345;
  for (std::size_t i = 0; i < lines; ++i) {
    state = state * 1103515245u + 12345u;
    text += "14/12 10:" + std::to_string(state % 60) + " line " + std::to_string(i) + " " +
            std::to_string(state) + "\n";
  }
  return {text.begin(), text.end()};
}

// The bytes of `command` (such as "gzip -c") run over `input`.
Bytes Compressed(const std::string& command, const Bytes& input) {
  // A name of its own: other test runs on the machine use the same temporary folder.
  std::string path = ::testing::TempDir() + "decompress_source_test_XXXXXX";
  const int fd = ::mkstemp(path.data());
  EXPECT_NE(fd, -1);
  ::close(fd);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(input.data()),
             static_cast<std::streamsize>(input.size()));
  FILE* pipe = ::popen((command + " < '" + path + "'").c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  Bytes output;
  int c;
  while ((c = std::fgetc(pipe)) != EOF) output.push_back(static_cast<unsigned char>(c));
  EXPECT_EQ(::pclose(pipe), 0) << command;
  std::remove(path.c_str());
  return output;
}

struct Outcome {
  Bytes bytes;        // what was read before the end or the error
  std::string error;  // empty when the end was reached
};

Outcome ReadAll(Bytes input, std::size_t chunk, std::size_t read_size = 4096) {
  Outcome outcome;
  try {
    const auto source =
        MaybeDecompress(std::make_unique<MemorySource>(std::move(input), chunk), "mail.log.x");
    Bytes buffer(read_size);
    while (const std::size_t got = source->Read(buffer)) {
      outcome.bytes.insert(outcome.bytes.end(), buffer.begin(),
                           buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
  } catch (const InputError& error) {
    outcome.error = error.what();
  }
  return outcome;
}

Bytes Twice(const Bytes& bytes) {
  Bytes twice = bytes;
  twice.insert(twice.end(), bytes.begin(), bytes.end());
  return twice;
}

const char* const kTools[] = {"gzip -c", "xz -c", "zstd -q -c", "bzip2 -c"};

TEST(MaybeDecompress, GivesTheOriginalBytesOfEachFormatAndOfConcatenatedStreams) {
  const Bytes text = SomeText(20000);
  for (const char* tool : kTools) {
    const Bytes archive = Compressed(tool, text);
    for (const std::size_t chunk : {std::size_t{1} << 20, std::size_t{7}}) {
      SCOPED_TRACE(std::string(tool) + ", chunk " + std::to_string(chunk));
      const Outcome one = ReadAll(archive, chunk);
      EXPECT_EQ(one.error, "");
      EXPECT_TRUE(one.bytes == text);
      // Two members or streams back to back, as `cat a.gz b.gz` makes: both are read.
      const Outcome two = ReadAll(Twice(archive), chunk, 1);
      EXPECT_EQ(two.error, "");
      EXPECT_TRUE(two.bytes == Twice(text));
    }
  }
}

TEST(MaybeDecompress, PassesOtherBytesThroughUnchangedPeekedOnesIncluded) {
  const std::string cases[] = {"",
                               "B",
                               "\x1f",
                               "BZh",
                               "BZhello, a text\n",
                               "\xfd"
                               "7zX",
                               "14/12 10:00:00 text\n"};
  for (const std::string& text : cases) {
    for (const std::size_t chunk : {1, 100}) {
      SCOPED_TRACE("'" + text + "', chunk " + std::to_string(chunk));
      const Outcome outcome = ReadAll(Bytes(text.begin(), text.end()), chunk);
      EXPECT_EQ(outcome.error, "");
      EXPECT_EQ(std::string(outcome.bytes.begin(), outcome.bytes.end()), text);
    }
  }
}

TEST(MaybeDecompress, ADamagedOrTruncatedArchiveGivesWhatCameBeforeThenNamesTheInput) {
  const Bytes text = SomeText(200000);
  const struct {
    const char* tool;
    const char* format;
  } formats[] = {
      {"gzip -c", "gzip"}, {"xz -c", "xz"}, {"zstd -q -c", "zstd"}, {"bzip2 -c", "bzip2"}};
  for (const auto& [tool, format] : formats) {
    const Bytes archive = Compressed(tool, text);
    Bytes truncated(archive.begin(),
                    archive.begin() + static_cast<std::ptrdiff_t>(archive.size() * 3 / 4));
    Bytes damaged = archive;
    for (std::size_t i = archive.size() / 2; i < archive.size() / 2 + 64; ++i) damaged[i] ^= 0x55;
    const struct {
      const char* what;
      Bytes input;
      std::string error;
    } cases[] = {
        {"truncated", truncated, std::string("mail.log.x: truncated ") + format + " data"},
        {"damaged", damaged, std::string("mail.log.x: damaged ") + format + " data"},
        {"magic only", Bytes(archive.begin(), archive.begin() + 6),
         std::string("mail.log.x: truncated ") + format + " data"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(format) + " " + c.what);
      const Outcome outcome = ReadAll(c.input, 1 << 16);
      EXPECT_EQ(outcome.error.substr(0, c.error.size()), c.error);
      // gzip's and bzip2's damaged blocks may decode to other bytes before a check fails; a
      // truncated archive gives a true prefix of the text.
      if (c.what != std::string("damaged")) {
        ASSERT_LE(outcome.bytes.size(), text.size());
        EXPECT_TRUE(std::equal(outcome.bytes.begin(), outcome.bytes.end(), text.begin()));
      }
      if (c.what == std::string("truncated")) {
        EXPECT_GT(outcome.bytes.size(), text.size() / 3);
      }
    }
  }
}

}  // namespace
}  // namespace kelpalog
