#pragma once

#include <memory>
#include <span>
#include <string>

#include "cli/input/byte_source.h"

namespace kelpalog {

// Which compression, if any, an input's first bytes announce (at least kMagicBytes of them
// when the input has that many).
enum class Compression { kNone, kGzip, kXz, kZstd, kBzip2 };
inline constexpr std::size_t kMagicBytes = 6;
Compression RecognizeCompression(std::span<const unsigned char> first_bytes);

// Reads the first bytes of `raw` and, when they are those of gzip, xz, zstd or bzip2, returns a
// source of the decompressed bytes: every member or stream of the input in turn, as the
// format's own tools give them. Otherwise returns a source of raw's bytes unchanged, the peeked
// ones included. A damaged or truncated archive yields the bytes decoded before the damage, then
// Read throws InputError naming `input_name`.
std::unique_ptr<ByteSource> MaybeDecompress(std::unique_ptr<ByteSource> raw,
                                            const std::string& input_name);

}  // namespace kelpalog
