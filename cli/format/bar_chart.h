#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelpalog {

// A bar of block characters (█ and the eighths ▏ to ▉) for `value` on a scale where `most` fills
// `width` characters. Any value above 0 shows at least an eighth, so that a quiet day stands
// apart from a silent one; 0 gives no bar.
std::string Bar(std::uint64_t value, std::uint64_t most, std::size_t width);

}  // namespace kelpalog
