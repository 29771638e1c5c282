#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "cli/input/lost_pages_guard.h"
#include "cli/input/mapped_file.h"

namespace kelpalog {
namespace {

// Pages behind the walk are let go in steps this large unless told otherwise: each step is one
// system call.
constexpr std::size_t kReleaseStep = 4 << 20;
// The largest folio the page cache maps at once below a huge page's.
constexpr std::size_t kMostFolio = 2 << 20;

class LinuxMappedFile final : public MappedFile {
 public:
  LinuxMappedFile(int fd, unsigned char* base, std::size_t size, std::size_t length,
                  std::size_t page, int slot)
      : fd_(fd), base_(base), size_(size), length_(length), page_(page), slot_(slot) {}

  ~LinuxMappedFile() override {
    UnguardMapping(slot_);
    ::munmap(base_, length_);
  }

  LinuxMappedFile(const LinuxMappedFile&) = delete;
  LinuxMappedFile& operator=(const LinuxMappedFile&) = delete;

  unsigned char* Data() const override { return base_; }
  std::size_t Size() const override { return size_; }

  // Mapped pages count as the program's memory while they are mapped in: without this, a walk
  // over a large file would seem to hold all of it.
  void Release(std::size_t to) override {
    const std::size_t page_end = to / page_ * page_;
    if (page_end < released_ + step_) return;
    // From a folio's length before: the system maps a large folio of the page cache whole when
    // one of its pages is read, those behind what was let go included.
    const std::size_t from = released_ > kMostFolio ? released_ - kMostFolio : 0;
    ::madvise(base_ + from, page_end - from, MADV_DONTNEED);
    released_ = page_end;
  }

  void ReleaseInSteps(std::size_t bytes) override { step_ = std::max(bytes, page_); }

  void MapOnly(std::size_t keep, std::size_t from, std::size_t to) override {
    volatile unsigned char sum = 0;
    for (std::size_t at = from / page_ * page_; at < to; at += page_) sum = sum + base_[at];
    const std::size_t behind = keep / page_ * page_;
    const std::size_t behind_from = behind > kMostFolio ? behind - kMostFolio : 0;
    if (behind_from < behind) ::madvise(base_ + behind_from, behind - behind_from, MADV_DONTNEED);
    const std::size_t ahead = (to / page_ + 1) * page_;
    const std::size_t file_end = (size_ + page_ - 1) / page_ * page_;
    if (ahead < file_end) {
      ::madvise(base_ + ahead, std::min(file_end, ahead + kMostFolio) - ahead, MADV_DONTNEED);
    }
  }

  // What the pass left mapped in goes too: of many files read at once, each one's last stretch
  // would stay until the walk came there.
  void ReadAgain() override {
    const std::size_t page_end = size_ / page_ * page_;
    ::madvise(base_, page_end, MADV_DONTNEED);
    released_ = 0;
  }

  const std::atomic<bool>* LostBytes() const override { return &kelpalog::LostBytes(slot_); }

  std::optional<std::uint64_t> Shrunk() const override {
    std::uint64_t end = std::min<std::uint64_t>(FirstLostByte(slot_), size_);
    struct stat status {};
    if (::fstat(fd_, &status) == 0 && static_cast<std::uint64_t>(status.st_size) < end) {
      end = static_cast<std::uint64_t>(status.st_size);
    }
    if (end == size_) return std::nullopt;
    return end;
  }

 private:
  int fd_;
  unsigned char* base_;
  std::size_t size_;
  std::size_t length_;
  std::size_t page_;
  int slot_;
  std::size_t released_ = 0;
  std::size_t step_ = kReleaseStep;
};

}  // namespace

std::unique_ptr<MappedFile> MapFile(int fd, std::uint64_t size) {
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (page_size <= 0 || size == 0 || size > SIZE_MAX / 2) return nullptr;
  const auto page = static_cast<std::size_t>(page_size);
  const std::size_t file_length = (static_cast<std::size_t>(size) + page - 1) / page * page;
  // A page of zeros after the file's pages: the NUL after its bytes, even when they fill their
  // last page.
  const std::size_t length = file_length + page;
  void* zeros = ::mmap(nullptr, length, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (zeros == MAP_FAILED) return nullptr;
  auto* base = static_cast<unsigned char*>(zeros);
  if (::mmap(base, file_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED | MAP_NORESERVE, fd,
             0) == MAP_FAILED) {
    ::munmap(base, length);
    return nullptr;
  }
  const int slot = GuardMapping(base, length);
  if (slot < 0) {
    ::munmap(base, length);
    return nullptr;
  }
  return std::make_unique<LinuxMappedFile>(fd, base, static_cast<std::size_t>(size), length, page,
                                           slot);
}

}  // namespace kelpalog
