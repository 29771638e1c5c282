// Inputs through the Win32 API: CreateFileW on the UTF-8 path made wide, ReadFile in chunks.

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "cli/base/win32_text.h"
#include "cli/input/file_range_source.h"
#include "cli/input/input_source.h"
#include "cli/input/read_at_win32.h"

namespace kelpalog {
namespace {

[[noreturn]] void Fail(const std::string& name, DWORD error) {
  throw InputError(name + ": " + ErrorText(error));
}

class HandleSource final : public ByteSource, private FileAtOffsets {
 public:
  // `size` is the regular file's size when opened, or -1 for a stream read to its end.
  HandleSource(HANDLE handle, bool owned, std::string name, std::int64_t size,
               std::optional<std::int64_t> modified = std::nullopt)
      : handle_(handle), owned_(owned), name_(std::move(name)), size_(size), modified_(modified) {}
  ~HandleSource() override {
    if (owned_) CloseHandle(handle_);
  }
  HandleSource(const HandleSource&) = delete;
  HandleSource& operator=(const HandleSource&) = delete;

  std::size_t Read(std::span<unsigned char> into) override {
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE || into.empty()) return 0;
    // ReadFile takes a 32-bit count; a regular file is read no further than its size at opening.
    std::uint64_t want = std::min<std::uint64_t>(into.size(), 1u << 30);
    if (size_ >= 0)
      want = std::min<std::uint64_t>(want, static_cast<std::uint64_t>(size_ - offset_));
    if (want == 0) return 0;
    DWORD got = 0;
    // A disk file is read at its offset, so that another reading of it at its offsets (on
    // another thread) cannot move this one.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset_);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset_) >> 32);
    if (!ReadFile(handle_, into.data(), static_cast<DWORD>(want), &got,
                  size_ >= 0 ? &at : nullptr)) {
      const DWORD error = GetLastError();
      // A disk file read at an offset past its end: it shrank (below).
      if (error == ERROR_HANDLE_EOF && size_ >= 0) {
        got = 0;
      } else if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
        return 0;  // the writing end of a pipe has closed: the end of the input
      } else {
        Fail(name_, error);
      }
    }
    // A successful read of nothing is the end, for a pipe as for a file.
    if (got == 0 && size_ >= 0) {
      throw InputError(name_ + ": the file shrank while it was read, at offset " +
                       std::to_string(offset_));
    }
    offset_ += got;
    return got;
  }

  bool ReadsWithoutWaiting() const override { return size_ >= 0; }
  std::optional<std::int64_t> LastWritten() const override { return modified_; }

  FileAtOffsets* AtOffsets() override { return size_ > 0 ? this : nullptr; }
  // The file read once more at its offsets: the pass over its stamps that gives their years from
  // the log's order, before the walk reads it.
  std::unique_ptr<ByteSource> AnotherReading() override {
    if (size_ <= 0 || first_ != 0) return nullptr;
    return std::make_unique<FileRangeSource>(static_cast<FileAtOffsets&>(*this), 0,
                                             static_cast<std::uint64_t>(size_), modified_);
  }
  void StartAt(std::uint64_t offset) override {
    LARGE_INTEGER to{};
    to.QuadPart = std::min<std::int64_t>(static_cast<std::int64_t>(offset), size_);
    if (!SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN)) Fail(name_, GetLastError());
    offset_ = first_ = to.QuadPart;
  }
  std::uint64_t FirstOffset() const override { return static_cast<std::uint64_t>(first_); }

 private:
  std::uint64_t Size() override { return static_cast<std::uint64_t>(size_); }  // as read
  std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) override {
    return ReadFileAt(handle_, name_, offset, into);
  }

  HANDLE handle_;
  bool owned_;
  std::string name_;
  std::int64_t size_;
  std::int64_t offset_ = 0;
  std::int64_t first_ = 0;  // where StartAt put the reading
  std::optional<std::int64_t> modified_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenInputSource(const std::string& path) {
  const std::string name = InputName(path);
  if (path == "-") {
    // No size rule for standard input, even when it is a file: it is read to its end. A process
    // started without standard input reads it as empty.
    return std::make_unique<HandleSource>(GetStdHandle(STD_INPUT_HANDLE), false, name, -1);
  }
  const std::wstring wide = Widen(path);
  // Shared for writing and deleting too: the mail program keeps its log open while it writes.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A folder cannot be opened without backup semantics, and says only "access denied".
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      error = ERROR_DIRECTORY;
    }
    Fail(name, error);
  }
  std::int64_t size = -1;
  std::optional<std::int64_t> modified;
  LARGE_INTEGER file_size{};
  if (GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &file_size)) {
    size = file_size.QuadPart;
    FILETIME written{};
    if (GetFileTime(handle, nullptr, nullptr, &written)) {
      // 100-nanosecond ticks since 1601-01-01, which lies 11644473600 seconds before 1970.
      const std::int64_t ticks = static_cast<std::int64_t>(
          std::uint64_t{written.dwHighDateTime} << 32 | written.dwLowDateTime);
      modified = ticks / 10000000 - 11644473600;
    }
  }
  // Devices and named pipes are streams, read to their end.
  return std::make_unique<HandleSource>(handle, true, name, size, modified);
}

}  // namespace kelpalog
