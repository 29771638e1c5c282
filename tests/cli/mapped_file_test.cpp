// A mapped file whose file shrinks under it: the lost pages read as NUL bytes instead of ending
// the program with SIGBUS, the bytes still in the file read as they are, and the mapping tells
// where the file now ends. And a NUL follows the file's bytes even when they fill their pages.

#include "cli/input/mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace kelpalog {
namespace {

class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& bytes) {
    fd_ = ::mkstemp(path_);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  ~TemporaryFile() {
    ::close(fd_);
    ::unlink(path_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }

 private:
  char path_[32] = "/tmp/kelpalog-mapped-XXXXXX";
  int fd_ = -1;
};

std::string Pattern(std::size_t size) {
  std::string bytes(size, 'x');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

TEST(MappedFile, ANulFollowsTheBytesWhateverTheirLength) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (const std::size_t size : {std::size_t{1}, page - 1, page, 3 * page}) {
    TemporaryFile file(Pattern(size));
    const std::unique_ptr<MappedFile> mapping = MapFile(file.fd(), size);
    ASSERT_NE(mapping, nullptr);
    ASSERT_EQ(mapping->Size(), size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapping->Data()), size), Pattern(size));
    EXPECT_EQ(mapping->Data()[size], 0) << size;
    EXPECT_FALSE(mapping->Shrunk());
  }
}

TEST(MappedFile, LostPagesReadAsNulAndTheFileTellsWhereItEnds) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t size = 5 * page + 100;
  TemporaryFile file(Pattern(size));
  const std::unique_ptr<MappedFile> mapping = MapFile(file.fd(), size);
  ASSERT_NE(mapping, nullptr);
  const unsigned char* data = mapping->Data();
  EXPECT_EQ(data[4 * page], Pattern(size)[4 * page]);  // paged in before the file shrinks

  ASSERT_EQ(::ftruncate(file.fd(), static_cast<off_t>(page + 10)), 0);
  EXPECT_EQ(data[3 * page + 7], 0);  // a lost page: SIGBUS without the guard
  EXPECT_EQ(data[4 * page], 0);      // and every page after it
  EXPECT_EQ(data[page + 9], Pattern(size)[page + 9]);
  EXPECT_EQ(data[page + 10], 0);  // the rest of the file's last page
  ASSERT_TRUE(mapping->Shrunk());
  EXPECT_EQ(*mapping->Shrunk(), page + 10);

  mapping->Release(size);  // letting go of lost pages is harmless
  EXPECT_EQ(data[2 * page], 0);
}

}  // namespace
}  // namespace kelpalog
