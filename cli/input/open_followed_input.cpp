/*
 * Looks at a file's first bytes before following it, and turns a recognized archive away with an
 * InputError. The look goes through a source of its own, destroyed before OpenFollowedSource is
 * given the same path.
 */
#include "cli/input/open_followed_input.h"

#include <array>

#include "cli/input/decompress_source.h"
#include "cli/input/input_source.h"

namespace kelpalog {
namespace {

// What the file's first bytes announce; kNone for a file that cannot be opened yet, which the
// followed source reports or waits for.
Compression Announced(const std::string& path) {
  std::array<unsigned char, kMagicBytes> first{};
  std::size_t got = 0;
  try {
    const auto source = OpenInputSource(path);
    // One Read may give fewer bytes than asked for, so reading goes on until the array is full or
    // the input ends.
    while (got < first.size()) {
      const std::size_t more = source->Read(std::span(first).subspan(got));
      if (more == 0) break;
      got += more;
    }
  } catch (const InputError&) {
    // A read that fails part way also lands here, and the bytes already read are not judged.
    return Compression::kNone;
  }
  // Only bytes really read are judged, not the zeros left after a short file's.
  return RecognizeCompression(std::span(first).first(got));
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
  const Compression compression = Announced(path);
  if (compression != Compression::kNone) {
    throw InputError(InputName(path) + ": a " + ArchiveKind(compression) +
                     " archive cannot be followed: it is written whole, never appended to "
                     "(read it without --follow)");
  }
  return OpenFollowedSource(path, reporter, settings);
}

}  // namespace kelpalog
