#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/output/pager_output.h"
#include "cli/output/standard_streams.h"

namespace kelpalog {
namespace {

std::size_t ScreenRows() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row != 0) return size.ws_row;
  return 24;
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = rest.find(':');
    std::string directory(rest.substr(0, colon));
    if (directory.empty()) directory = ".";
    if (::access((directory + "/" + program).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// The pager's command line, or an empty one for none.
std::vector<std::string> PagerCommand() {
  const char* pager = std::getenv("PAGER");
  if (pager != nullptr) {
    if (*pager == '\0') return {};  // PAGER set empty: no pager, as other programs take it
    return {"/bin/sh", "-c", pager};
  }
  // -F leaves at once when the text fits after all, -R shows colours, -S chops long lines
  // instead of folding them, -X leaves the text on the screen when it quits.
  if (OnPath("less")) return {"less", "-FRSX"};
  return {};
}

// Starts `command` reading from a new pipe; returns the pipe's writing end, or -1.
int Spawn(const std::vector<std::string>& command, pid_t& child) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  child = ::fork();
  if (child == 0) {
    ::dup2(ends[0], STDIN_FILENO);
    std::signal(SIGPIPE, SIG_DFL);  // ignored by kelpalog, and the pager should not inherit that
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ends[0]);
  if (child < 0) {
    ::close(ends[1]);
    return -1;
  }
  return ends[1];
}

}  // namespace

PagerOutput::PagerOutput(std::size_t screen_rows) : screen_rows_(screen_rows) {}

void PagerOutput::Write(std::string_view bytes) {
  if (out_) {
    out_->Write(bytes);
    return;
  }
  held_.append(bytes);
  lines_ += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  // One row stays for the pager's prompt.
  if (lines_ >= screen_rows_) StartPagerOrWriteDirectly();
}

void PagerOutput::StartPagerOrWriteDirectly() {
  const std::vector<std::string> command = PagerCommand();
  if (!command.empty()) pipe_fd_ = Spawn(command, pager_);
  out_ = std::make_unique<FdOutput>(pipe_fd_ >= 0 ? pipe_fd_ : STDOUT_FILENO);
  std::string held = std::move(held_);
  held_.clear();
  out_->Write(held);
}

void PagerOutput::Flush() {
  if (out_) out_->Flush();
}

void PagerOutput::Finish() {
  if (!out_) {
    out_ = std::make_unique<FdOutput>(STDOUT_FILENO);
    out_->Write(held_);
    held_.clear();
  }
  out_->Flush();
  if (pipe_fd_ >= 0) {
    ::close(pipe_fd_);
    pipe_fd_ = -1;
    while (::waitpid(pager_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

PagerOutput::~PagerOutput() {
  try {
    Finish();
  } catch (...) {
    // The run is ending on another error, or the pager has quit: nothing more to show.
  }
  if (pipe_fd_ >= 0) {
    ::close(pipe_fd_);
    while (::waitpid(pager_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

std::unique_ptr<Output> MakeStandardOutput(bool use_pager) {
  if (use_pager && ::isatty(STDOUT_FILENO) == 1) {
    return std::make_unique<PagerOutput>(ScreenRows());
  }
  return OpenStandardOutput();
}

void FinishStandardOutput(Output& out) {
  if (auto* pager = dynamic_cast<PagerOutput*>(&out)) {
    pager->Finish();
  } else {
    out.Flush();
  }
}

}  // namespace kelpalog
