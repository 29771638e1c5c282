// A file's identity on Windows. Its volume is asked of its folder rather than of the file: Wine
// finds an open file's volume through the name it was opened by, and once that name is gone
// (the file removed or renamed) it reports volume serial 0. A follower that opens the name an
// instant before the file is removed, and reads the identity just after, would otherwise take
// the removed file for a new one. The folder stays where it is, and on Windows its volume is the
// file's: a file never leaves its volume by a rename.

#include "cli/input/file_identity_win32.h"

namespace kelpalog {

namespace {

// The serial of the volume `folder` lies on, in `serial`; false when the folder cannot be asked.
bool FolderVolume(const std::wstring& folder, DWORD& serial) {
  const HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool asked = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (asked) serial = info.dwVolumeSerialNumber;
  return asked;
}

}  // namespace

bool IdentityOf(HANDLE file, const std::wstring& path, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return false;
  identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  // A folder that may not be asked (its attributes withheld) leaves the file's own serial, the
  // same one on Windows.
  FolderVolume(Folder(path), identity.volume);
  return true;
}

std::wstring Folder(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) {
    // "C:mail.log" lies in the drive's current folder, "mail.log" in this one.
    return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L".";
  }
  // The root's slash stays: "C:\" and "\", not "C:" and "".
  if (slash == 0 || (slash == 2 && path[1] == L':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

}  // namespace kelpalog
