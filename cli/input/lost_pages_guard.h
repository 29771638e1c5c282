#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kelpalog {

// Keeps SIGBUS on a guarded mapping from ending the program: the pages from the faulting one to
// the end of the mapping are replaced with zero pages, and the read that faulted then reads NUL
// bytes. SIGBUS anywhere else goes to what handled it before. At most kMostGuarded mappings at
// once (one per input being read).
inline constexpr std::size_t kMostGuarded = 64;

// Guards [begin, end), page-aligned and writable. Returns the guard's slot, or -1 when every slot
// is taken or the handler cannot be installed.
int GuardMapping(unsigned char* begin, std::size_t length);

// Ends the guard of slot `slot`, before the mapping goes.
void UnguardMapping(int slot);

// Set once the mapping of slot `slot` has lost pages, before they read as zeros.
const std::atomic<bool>& LostBytes(int slot);

// The first byte replaced in slot `slot`'s mapping, as an offset from its beginning; SIZE_MAX
// when none was.
std::size_t FirstLostByte(int slot);

}  // namespace kelpalog
