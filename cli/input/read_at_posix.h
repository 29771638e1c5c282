#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kelpalog {

// Up to into.size() bytes of the file open as `fd` from `offset`, fewer only at its end; its
// reading offset stays where it was. Throws InputError naming `name`.
std::size_t ReadFileAt(int fd, const std::string& name, std::uint64_t offset,
                       std::span<unsigned char> into);

}  // namespace kelpalog
