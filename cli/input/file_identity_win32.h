#pragma once

// Which file a name leads to on Windows, to be told apart from the file a follower holds open.

#include <windows.h>

#include <string>

namespace kelpalog {

// A file's identity: the volume it lies on and its index there, which a rename keeps.
struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of `file`, opened by `path`: its index, on the volume of the folder the path's
// last part lies in. It stays the same once the file has been renamed or removed, while the
// file's own volume serial does not under Wine (see the source). False when the file cannot be
// asked.
bool IdentityOf(HANDLE file, const std::wstring& path, FileIdentity& identity);

// The folder the path's last part lies in, as Win32 calls take it: "C:\logs", "C:\", "\",
// "C:" (the drive's current folder) or ".".
std::wstring Folder(const std::wstring& path);

}  // namespace kelpalog
