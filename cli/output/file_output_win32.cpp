#include <windows.h>

#include <string>
#include <utility>

#include "cli/base/win32_text.h"
#include "cli/output/console_output_win32.h"
#include "cli/output/file_beside.h"
#include "cli/output/file_output.h"

namespace kelpalog {
namespace {

std::string ErrorOf(const std::string& path, DWORD code = GetLastError()) {
  return path + ": " + ErrorText(code);
}

HANDLE Create(const std::wstring& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A device (NUL, CON, a pipe): written as the bytes come.
class StreamedFile final : public FileOutput {
 public:
  StreamedFile(HANDLE handle, std::string path)
      : handle_(handle), out_(handle), path_(std::move(path)) {}
  ~StreamedFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  void Write(std::string_view bytes) override { out_.Write(bytes); }
  void WritePieces(std::span<const std::string_view> pieces) override { out_.WritePieces(pieces); }
  void Flush() override { out_.Flush(); }
  void Keep() override {
    out_.Flush();
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) throw OutputError(ErrorOf(path_));
  }

 private:
  HANDLE handle_;
  HandleOutput out_;
  std::string path_;
};

// Written through its handle, then moved over the path.
class Win32FileBeside final : public FileBeside {
 public:
  Win32FileBeside(HANDLE handle, std::wstring name, const std::string& path)
      : handle_(handle), name_(std::move(name)), path_(path) {}
  ~Win32FileBeside() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (!name_.empty()) DeleteFileW(name_.c_str());
  }
  void WriteAndTakeName(std::string_view bytes) override {
    HandleOutput out(handle_);
    out.Write(bytes);
    out.Flush();
    const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    if (!CloseHandle(handle) ||
        !MoveFileExW(name_.c_str(), Widen(path_).c_str(), MOVEFILE_REPLACE_EXISTING)) {
      throw OutputError(ErrorOf(path_));
    }
    name_.clear();
  }

 private:
  HANDLE handle_;
  std::wstring name_;
  std::string path_;
};

// Whether the path names something that is not a file on a disk (NUL, CON, a pipe).
bool NamesDevice(const std::wstring& path) {
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool device = GetFileType(handle) != FILE_TYPE_DISK;
  CloseHandle(handle);
  return device;
}

// Refuses a file at the path that `replaceable` says may not be replaced.
void CheckReplaceable(const std::string& path, const std::wstring& wide,
                      const ReplaceableFile& replaceable) {
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;  // none, or unreadable: told when it is written
  char head[64];
  DWORD got = 0;
  const BOOL read = ReadFile(handle, head, sizeof head, &got, nullptr);
  CloseHandle(handle);
  if (read && got > 0 && !replaceable.begins_so({head, got}))
    throw OutputError(path + ": " + replaceable.otherwise);
}

}  // namespace

std::unique_ptr<FileOutput> OpenFileOutput(const std::string& path,
                                           const ReplaceableFile& replaceable) {
  const std::wstring wide = Widen(path);
  if (NamesDevice(wide)) {
    const HANDLE handle = Create(wide, CREATE_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) throw OutputError(ErrorOf(path));
    return std::make_unique<StreamedFile>(handle, path);
  }
  // What would stop the file being written is told now, not after the whole read: a read-only
  // file there, or a folder where none can be made.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    throw OutputError(ErrorOf(path, ERROR_ACCESS_DENIED));
  CheckReplaceable(path, wide, replaceable);
  MakeFileBeside(path);  // made and gone: one can be made there
  return MakeWholeFile(path);
}

std::unique_ptr<FileBeside> MakeFileBeside(const std::string& path) {
  const std::wstring wide = Widen(path);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = wide + L".kelpalog-" + std::to_wstring(GetCurrentProcessId());
    if (attempt != 0) name += L"-" + std::to_wstring(attempt);
    const HANDLE handle = Create(name, CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE)
      return std::make_unique<Win32FileBeside>(handle, std::move(name), path);
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  throw OutputError(ErrorOf(path));
}

}  // namespace kelpalog
