// Following a file on Windows. The file is held open with every share mode, so that the writer
// can still append to it, rename it and delete it. Change notices for its folder wake the wait,
// and the file is also looked at a few times a second: NTFS may hold back the notice that a file
// grew while its writer keeps it open. Ctrl-C and Ctrl-Break end the following.

#include <windows.h>

#include <algorithm>
#include <limits>

#include "cli/base/win32_text.h"
#include "cli/input/file_identity_win32.h"
#include "cli/input/followed_file.h"
#include "cli/input/input_source.h"
#include "cli/input/read_at_win32.h"

namespace kelpalog {
namespace {

[[noreturn]] void Fail(const std::string& name, DWORD error) {
  throw InputError(name + ": " + ErrorText(error));
}

// Set by Ctrl-C or Ctrl-Break; a followed source waits on it.
HANDLE StopEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  SetEvent(StopEvent());
  return TRUE;  // handled: the process ends through the followed source's own clean end
}

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (valid()) CloseHandle(handle_);
    handle_ = handle;
  }
  void Swap(Handle& other) { std::swap(handle_, other.handle_); }

 private:
  HANDLE handle_;
};

class NoticeHandle {
 public:
  explicit NoticeHandle(HANDLE handle) : handle_(handle) {}
  ~NoticeHandle() {
    if (valid()) FindCloseChangeNotification(handle_);
  }
  NoticeHandle(const NoticeHandle&) = delete;
  NoticeHandle& operator=(const NoticeHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

 private:
  HANDLE handle_;
};

// Every share mode: the writer appends, renames and deletes as if no one read.
HANDLE OpenShared(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Deleted, but still there under its name until its last handle closes (Windows before POSIX
// delete semantics): a writer cannot make a new file of that name while it is held open.
bool DeletePending(HANDLE handle) {
  FILE_STANDARD_INFO info{};
  return GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info) &&
         info.DeletePending;
}

// A pipe or a device has no size and no end to wait at: it is not followed (and a console read
// for a file's first bytes would wait for typing while Ctrl-C is taken).
[[noreturn]] void NotAFile(const std::string& name) {
  throw InputError(name +
                   ": not a regular file (a pipe or a device), which --follow cannot follow: read "
                   "it without --follow");
}

class Win32FollowedFile final : public FollowedFile {
 public:
  Win32FollowedFile(const std::string& path, Reporter& reporter, const FollowSettings& settings)
      : FollowedFile(path, reporter, settings),
        wide_path_(Widen(path)),
        // Asked for before the file is first opened, so that one made just after a failed open
        // is heard.
        notices_(FindFirstChangeNotificationW(Folder(wide_path_).c_str(), FALSE,
                                              FILE_NOTIFY_CHANGE_FILE_NAME |
                                                  FILE_NOTIFY_CHANGE_SIZE |
                                                  FILE_NOTIFY_CHANGE_LAST_WRITE)) {}

 private:
  bool OpenNamed() override {
    file_.Reset(OpenShared(wide_path_));
    if (!file_.valid()) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
      const DWORD attributes = GetFileAttributesW(wide_path_.c_str());
      if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = ERROR_DIRECTORY;
      }
      Fail(name(), error);
    }
    if (GetFileType(file_.get()) != FILE_TYPE_DISK) NotAFile(name());
    if (!IdentityOf(file_.get(), wide_path_, id_)) Fail(name(), GetLastError());
    return true;
  }

  std::size_t ReadSome(std::span<unsigned char> into) override {
    if (!file_.valid()) return 0;  // let go of after its deletion: see LookAtName
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file_.get(), into.data(), want, &got, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) return 0;  // the end for now
      Fail(name(), error);
    }
    return got;
  }

  std::uint64_t OpenFileSize() override {
    if (!file_.valid()) return std::numeric_limits<std::uint64_t>::max();  // nothing to cut short
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_.get(), &size)) Fail(name(), GetLastError());
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  std::optional<std::int64_t> OpenFileModified() override {
    FILETIME written{};
    if (!file_.valid() || !GetFileTime(file_.get(), nullptr, nullptr, &written))
      return std::nullopt;
    // 100-nanosecond ticks since 1601-01-01, which lies 11644473600 seconds before 1970.
    const std::int64_t ticks = static_cast<std::int64_t>(
        std::uint64_t{written.dwHighDateTime} << 32 | written.dwLowDateTime);
    return ticks / 10000000 - 11644473600;
  }

  std::size_t ReadSomeAt(std::uint64_t offset, std::span<unsigned char> into) override {
    return file_.valid() ? ReadFileAt(file_.get(), name(), offset, into) : 0;
  }

  void SeekTo(std::uint64_t offset) override {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN)) Fail(name(), GetLastError());
  }

  bool StopAsked() override { return StopSignalPending(); }

  Named LookAtName() override {
    Handle named(OpenShared(wide_path_));
    FileIdentity id;
    if (!named.valid() || !IdentityOf(named.get(), wide_path_, id)) {
      // Gone, or deleted and waiting for its last handle. The old file has been read to its end:
      // letting go of it lets the writer make a new one under the name.
      if (file_.valid() && DeletePending(file_.get())) file_.Reset();
      return Named::kNothing;
    }
    // Also where the name was opened an instant before the held file was removed or renamed:
    // its identity, read after, is still the held file's.
    if (file_.valid() && id == id_) return Named::kOpenFile;
    if (GetFileType(named.get()) != FILE_TYPE_DISK) NotAFile(name());
    file_.Swap(named);
    id_ = id;
    return Named::kOther;
  }

  void Wait(std::chrono::milliseconds timeout) override {
    HANDLE waits[2] = {StopEvent()};
    DWORD count = 1;
    if (notices_.valid()) waits[count++] = notices_.get();
    // The growth of a file cannot be trusted to be noticed: it is looked at again after the poll
    // interval, as is a name that leads nowhere yet.
    const auto poll = settings().poll.count();
    const auto wait = timeout.count() < 0 ? poll : std::min<long long>(timeout.count(), poll);
    const DWORD woke = WaitForMultipleObjects(count, waits, FALSE, static_cast<DWORD>(wait));
    if (woke == WAIT_OBJECT_0) {
      End();
    } else if (woke == WAIT_OBJECT_0 + 1) {
      FindNextChangeNotification(notices_.get());  // armed again for the next change
    }
  }

  std::wstring wide_path_;
  NoticeHandle notices_;
  Handle file_;
  FileIdentity id_;
};

}  // namespace

void BlockStopSignals() {
  StopEvent();
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool StopSignalPending() {
  return WaitForSingleObject(StopEvent(), 0) == WAIT_OBJECT_0;
}

// Every name is followed as a file, which refuses a pipe or a device.
std::unique_ptr<ByteSource> OpenFollowedStream(const std::string&, const FollowSettings&) {
  return nullptr;
}

std::unique_ptr<FollowedFile> MakeFollowedFile(const std::string& path, Reporter& reporter,
                                               const FollowSettings& settings) {
  return std::make_unique<Win32FollowedFile>(path, reporter, settings);
}

}  // namespace kelpalog
