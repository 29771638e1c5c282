// Writes kelpalog's bash completion from the option parser's own table, at build time, so that
// the completion offers exactly the options the program takes.
//   make_bash_completion OUTPUT

#include <cstdio>
#include <fstream>

#include "cli/program/bash_completion.h"
#include "cli/program/option_parser.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_bash_completion OUTPUT\n", stderr);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << kelpalog::BashCompletion(kelpalog::OptionSpecs());
  out.close();
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
