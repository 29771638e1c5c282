#include <csignal>

#include "cli/program/command.h"

int main(int argc, char* argv[]) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe shows up as EPIPE and ends the run quietly
  return kelpalog::RunCommand(argc, argv);
}
