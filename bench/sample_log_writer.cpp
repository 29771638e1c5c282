// Writes a generated log of about SIZE MiB to standard output, for whole-program measurements:
// kelpa_sample_log_writer SIZE_MIB [synthetic|realistic] > FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/sample_log.h"

int main(int argc, char** argv) {
  using kelpa::bench::LogShape;
  // A missing or non-numeric size becomes 0 and is refused below; text after leading digits is
  // ignored.
  const long mebibytes = argc >= 2 ? std::strtol(argv[1], nullptr, 10) : 0;
  LogShape shape = LogShape::kSynthetic;
  // Without a second argument the shape stays synthetic; with more than two arguments this is
  // false and the usage text follows.
  bool known_shape = argc <= 3;
  if (argc == 3) {
    known_shape = false;
    for (const LogShape candidate : kelpa::bench::kLogShapes) {
      if (std::strcmp(argv[2], kelpa::bench::ShapeName(candidate)) == 0) {
        shape = candidate;
        known_shape = true;
      }
    }
  }
  if (mebibytes <= 0 || !known_shape) {
    std::fprintf(stderr, "usage: %s SIZE_MIB [synthetic|realistic] > FILE\n", argv[0]);
    return 2;
  }
  const std::string log =
      kelpa::bench::MakeSampleLog(static_cast<std::size_t>(mebibytes) << 20, shape);
  // The flush is part of the check, since buffered bytes may fail to reach the file only then.
  return std::fwrite(log.data(), 1, log.size(), stdout) == log.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}
