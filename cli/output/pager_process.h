#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <string_view>

#include "cli/output/pager_command.h"

namespace kelpalog {

// A pager started as git starts one: while it runs, Ctrl-C (SIGINT) and SIGQUIT reach the pager
// alone, and the program waits for it to quit, so that the terminal is left to it and then clean.
// SIGTERM and SIGHUP do not end the program under the pager either: they are held until it has
// quit (StopCame tells the writer to write no more), then act as they would have.
class PagerProcess {
 public:
  PagerProcess() = default;
  ~PagerProcess() { Wait(); }
  PagerProcess(const PagerProcess&) = delete;
  PagerProcess& operator=(const PagerProcess&) = delete;

  // Starts `command` reading from a pipe whose writing end Input() gives. False, with `failure`
  // saying why, when it cannot be started: fork failed, or the program could not be executed
  // (as the exec itself reports it), or the shell's first word names no program on the PATH.
  bool Start(const PagerCommand& command, std::string& failure);

  int Input() const { return input_; }

  // Whether SIGTERM or SIGHUP has come while a pager runs: the output is to end, and the pager
  // to be waited for.
  static bool StopCame();

  // Closes the pipe and waits for the pager to quit; the signals are then the program's again,
  // and a SIGTERM or SIGHUP held meanwhile is raised again.
  // A pager run by the shell that ended with status 126 or 127 could not be run: `failure`
  // then says so. Does nothing when no pager runs.
  void Wait(std::string* failure = nullptr);

 private:
  int input_ = -1;
  pid_t pid_ = -1;
  bool through_shell_ = false;
  std::string shown_;
  bool signals_ignored_ = false;
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
  struct sigaction terminate_ {};
  struct sigaction hang_up_ {};
};

// Whether `program` would be found as the system looks for it (on PATH, unless it holds a '/').
bool ProgramOnPath(std::string_view program);

}  // namespace kelpalog
