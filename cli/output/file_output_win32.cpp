#include <windows.h>

#include "cli/base/win32_text.h"
#include "cli/output/console_output_win32.h"
#include "cli/output/file_output.h"

namespace kelpalog {
namespace {

// The handle is closed after the output, whose destructor does not flush.
class FileOutput final : public Output {
 public:
  explicit FileOutput(HANDLE handle) : handle_(handle), out_(handle) {}
  ~FileOutput() override { CloseHandle(handle_); }
  void Write(std::string_view bytes) override { out_.Write(bytes); }
  void WritePieces(std::span<const std::string_view> pieces) override { out_.WritePieces(pieces); }
  void Flush() override { out_.Flush(); }

 private:
  HANDLE handle_;
  HandleOutput out_;
};

}  // namespace

std::unique_ptr<Output> OpenFileOutput(const std::string& path) {
  const HANDLE handle = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw OutputError(path + ": " + ErrorText(GetLastError()));
  return std::make_unique<FileOutput>(handle);
}

}  // namespace kelpalog
