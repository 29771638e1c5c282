// kelpalog's decompressor on arbitrary bytes, mostly archives with damage: every read ends, at
// the end of the input or with an InputError naming it, and never hangs. The first byte sets how
// many bytes the underlying source hands out at a time (1 to 256) and how many the reader asks
// for; an input without a known magic comes out unchanged.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chunked_source.h"
#include "cli/input/decompress_source.h"
#include "fuzz_input.h"

namespace {

using kelpa::fuzz::ChunkedSource;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = std::size_t{data[0]} + 1;
  ++data;
  --size;
  auto source = kelpalog::MaybeDecompress(std::make_unique<ChunkedSource>(data, size, chunk), "in");
  const bool compressed =
      kelpalog::RecognizeCompression({data, std::min(size, kelpalog::kMagicBytes)}) !=
      kelpalog::Compression::kNone;
  std::vector<unsigned char> out;
  std::vector<unsigned char> buffer(chunk * 3);
  try {
    // A bomb of zeros may decode to much: a few MiB tell as much as all of it.
    while (out.size() < (8u << 20)) {
      const std::size_t got = source->Read(buffer);
      if (got == 0) break;
      FUZZ_CHECK(got <= buffer.size());
      out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
  } catch (const kelpalog::InputError& error) {
    FUZZ_CHECK(compressed);
    FUZZ_CHECK(std::string(error.what()).rfind("in: ", 0) == 0);
    return 0;
  }
  if (!compressed) FUZZ_CHECK(out.size() == size && std::equal(out.begin(), out.end(), data));
  return 0;
}
