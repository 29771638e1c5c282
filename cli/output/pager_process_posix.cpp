#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/output/pager_process.h"

extern char** environ;

namespace kelpalog {
namespace {

bool Executable(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool ProgramOnPath(std::string_view program) {
  if (program.find('/') != std::string_view::npos) return Executable(std::string(program));
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = rest.find(':');
    const std::string_view directory = rest.substr(0, colon);
    std::string candidate(directory.empty() ? std::string_view(".") : directory);
    candidate += '/';
    candidate += program;
    if (Executable(candidate)) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

namespace {

// The pager's environment: the program's, with less told to pass colours (R), to quit when the
// text fits (F), to chop long lines (S) and to leave the screen as it is (X), unless LESS says
// otherwise; lv likewise told to pass colours.
std::vector<std::string> PagerEnvironment() {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable)
    variables.emplace_back(*variable);
  if (std::getenv("LESS") == nullptr) variables.emplace_back("LESS=FRSX");
  if (std::getenv("LV") == nullptr) variables.emplace_back("LV=-c");
  return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The SIGTERM or SIGHUP that came while the pager ran, or 0.
volatile std::sig_atomic_t held_stop = 0;

void HoldStop(int number) {
  held_stop = number;
}

// Leaves a signal that is ignored (nohup's SIGHUP) as it is.
void HoldWhilePaging(int number, struct sigaction& before) {
  ::sigaction(number, nullptr, &before);
  if (before.sa_handler == SIG_IGN) return;
  struct sigaction hold {};
  hold.sa_handler = HoldStop;  // without SA_RESTART: a write to a full pipe looks at it again
  sigemptyset(&hold.sa_mask);
  ::sigaction(number, &hold, nullptr);
}

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

bool PagerProcess::Start(const PagerCommand& command, std::string& failure) {
  shown_ = command.shown;
  through_shell_ = command.through_shell;
  if (through_shell_) {
    // The shell would start whatever it finds and report a missing program only on the screen.
    const std::string_view first = PlainFirstWord(command.words.back());
    if (!first.empty() && !ProgramOnPath(first)) {
      failure = "cannot start the pager '" + shown_ + "': " + std::string(first) + " not found";
      return false;
    }
  }
  // Everything the child needs is made before the fork: the program may have threads by now.
  std::vector<std::string> words = command.words;
  std::vector<std::string> environment = PagerEnvironment();
  const std::vector<char*> argv = Pointers(words);
  const std::vector<char*> envp = Pointers(environment);
  int input[2];
  int exec_result[2];  // closed on a successful exec, else given its errno
  if (::pipe2(input, O_CLOEXEC) != 0) {
    failure = "cannot start the pager: " + std::string(std::strerror(errno));
    return false;
  }
  if (::pipe2(exec_result, O_CLOEXEC) != 0) {
    failure = "cannot start the pager: " + std::string(std::strerror(errno));
    ::close(input[0]);
    ::close(input[1]);
    return false;
  }
  // Ignored before the fork, so that no Ctrl-C can come between the two; the child takes the
  // default back before it runs the pager.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &interrupt_);
  ::sigaction(SIGQUIT, &ignore, &quit_);
  HoldWhilePaging(SIGTERM, terminate_);
  HoldWhilePaging(SIGHUP, hang_up_);
  signals_ignored_ = true;
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls from here on.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGINT, &standard, nullptr);
    ::sigaction(SIGQUIT, &standard, nullptr);
    ::sigaction(SIGPIPE, &standard, nullptr);  // ignored by kelpalog, not by its pager
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);  // --follow blocks some in every thread
    ::dup2(input[0], STDIN_FILENO);
    ::execvpe(argv[0], argv.data(), envp.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t told = ::write(exec_result[1], &error, sizeof error);
    ::_exit(127);
  }
  const int fork_error = errno;
  ::close(input[0]);
  ::close(exec_result[1]);
  int exec_error = 0;
  ssize_t got;
  if (pid_ < 0) {
    got = 1;
    exec_error = fork_error;
  } else {
    while ((got = ::read(exec_result[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
  }
  ::close(exec_result[0]);
  input_ = input[1];
  if (got == 0) return true;  // closed by the exec: the pager runs
  failure = "cannot start the pager '" + shown_ + "': " + std::strerror(exec_error);
  Wait();
  return false;
}

bool PagerProcess::StopCame() {
  return held_stop != 0;
}

void PagerProcess::Wait(std::string* failure) {
  Close(input_);
  int status = 0;
  if (pid_ >= 0) {
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  if (signals_ignored_) {
    ::sigaction(SIGINT, &interrupt_, nullptr);
    ::sigaction(SIGQUIT, &quit_, nullptr);
    ::sigaction(SIGTERM, &terminate_, nullptr);
    ::sigaction(SIGHUP, &hang_up_, nullptr);
    signals_ignored_ = false;
    // The terminal is the shell's again: the stop held meanwhile ends the program now.
    if (const int number = held_stop; number != 0) ::raise(number);
  }
  if (failure != nullptr && through_shell_ && WIFEXITED(status) &&
      (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)) {
    *failure = "the pager '" + shown_ + "' could not be run (the shell's status " +
               std::to_string(WEXITSTATUS(status)) + ")";
  }
}

}  // namespace kelpalog
