#include <windows.h>

#include <string>

#include "cli/base/win32_text.h"
#include "cli/output/console_output_win32.h"
#include "cli/output/file_output.h"

namespace kelpalog {
namespace {

// The handle is closed after the output, whose destructor does not flush. `temporary` empty: the
// path is written as it is.
class Win32FileOutput final : public FileOutput {
 public:
  Win32FileOutput(HANDLE handle, std::string path, std::wstring temporary)
      : handle_(handle), out_(handle), path_(std::move(path)), temporary_(std::move(temporary)) {}
  ~Win32FileOutput() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
  }
  void Write(std::string_view bytes) override {
    written_ |= !bytes.empty();
    out_.Write(bytes);
  }
  void WritePieces(std::span<const std::string_view> pieces) override {
    for (const std::string_view piece : pieces) written_ |= !piece.empty();
    out_.WritePieces(pieces);
  }
  void Flush() override { out_.Flush(); }

  void Keep() override {
    out_.Flush();
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) throw OutputError(path_ + ": " + ErrorText(GetLastError()));
    if (temporary_.empty() || !written_) return;  // the destructor takes the empty one away
    if (!MoveFileExW(temporary_.c_str(), Widen(path_).c_str(), MOVEFILE_REPLACE_EXISTING)) {
      throw OutputError(path_ + ": " + ErrorText(GetLastError()));
    }
    temporary_.clear();
  }

 private:
  HANDLE handle_;
  HandleOutput out_;
  std::string path_;
  std::wstring temporary_;
  bool written_ = false;
};

HANDLE Create(const std::wstring& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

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

}  // namespace

std::unique_ptr<FileOutput> OpenFileOutput(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (NamesDevice(wide)) {
    const HANDLE handle = Create(wide, CREATE_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) throw OutputError(path + ": " + ErrorText(GetLastError()));
    return std::make_unique<Win32FileOutput>(handle, path, std::wstring());
  }
  // A read-only file is refused now, as opening it would be, not after the whole read.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    throw OutputError(path + ": " + ErrorText(ERROR_ACCESS_DENIED));
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::wstring temporary = wide + L".kelpalog-" + std::to_wstring(GetCurrentProcessId());
    if (attempt != 0) temporary += L"-" + std::to_wstring(attempt);
    const HANDLE handle = Create(temporary, CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE)
      return std::make_unique<Win32FileOutput>(handle, path, std::move(temporary));
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  throw OutputError(path + ": " + ErrorText(GetLastError()));
}

}  // namespace kelpalog
