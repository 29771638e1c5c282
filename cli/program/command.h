#pragma once

namespace kelpalog {

// The whole program: parses the command line, reads every input to standard output, reports on
// standard error, and returns the exit status (0, 1 when an input was refused, 2 on an error).
// SIGPIPE must be ignored by the caller, so that a closed pipe ends the run quietly.
int RunCommand(int argc, char* argv[]);

}  // namespace kelpalog
