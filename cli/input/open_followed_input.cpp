#include "cli/input/open_followed_input.h"

#include <array>

#include "cli/input/decompress_source.h"
#include "cli/input/input_source.h"

namespace kelpalog {
namespace {

// What the file's first bytes announce, read where they lie: the followed source is opened once,
// so that nothing else opens the file (a FIFO's open would wait for a writer). kNone for a
// file that is not there yet (-F) or a stream, whose bytes are taken as they come.
Compression Announced(ByteSource& source) {
  FileAtOffsets* file = source.AtOffsets();
  if (file == nullptr) return Compression::kNone;
  std::array<unsigned char, kMagicBytes> first{};
  return RecognizeCompression(std::span(first).first(file->ReadAt(0, first)));
}

const char* ArchiveKind(Compression compression) {
  switch (compression) {
    case Compression::kGzip:
      return "gzip";
    case Compression::kXz:
      return "xz";
    case Compression::kZstd:
      return "zstd";
    case Compression::kBzip2:
      return "bzip2";
    case Compression::kNone:
      break;
  }
  // Reached for kNone, which OpenFollowedInput never passes.
  return "compressed";
}

}  // namespace

std::unique_ptr<ByteSource> OpenFollowedInput(const std::string& path, Reporter& reporter,
                                              const FollowSettings& settings) {
  auto source = OpenFollowedSource(path, reporter, settings);
  const Compression compression = Announced(*source);
  if (compression != Compression::kNone) {
    throw InputError(InputName(path) + ": a " + ArchiveKind(compression) +
                     " archive cannot be followed: it is written whole, never appended to "
                     "(read it without --follow)");
  }
  return source;
}

}  // namespace kelpalog
