#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kelpalog {

// Up to into.size() bytes of the disk file open as `handle` from `offset`, fewer only at its end;
// its file pointer stays where it was (ReadFile at an offset moves it, and is undone). Throws
// InputError naming `name`.
std::size_t ReadFileAt(HANDLE handle, const std::string& name, std::uint64_t offset,
                       std::span<unsigned char> into);

}  // namespace kelpalog
