// Writes the generated sample log of about SIZE MiB to standard output, for whole-program
// measurements: kelpa_sample_log_writer SIZE_MIB > FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/sample_log.h"

int main(int argc, char** argv) {
  const long mebibytes = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (mebibytes <= 0) {
    std::fprintf(stderr, "usage: %s SIZE_MIB > FILE\n", argv[0]);
    return 2;
  }
  const std::string log = kelpa::bench::MakeSampleLog(static_cast<std::size_t>(mebibytes) << 20);
  return std::fwrite(log.data(), 1, log.size(), stdout) == log.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}
