// Following a file on Linux. Change notices for its folder (inotify) wake the wait; where they
// cannot be had, the file is looked at a few times a second. SIGINT and SIGTERM, blocked in every
// thread and read from a signalfd, end the following, as does standard output's reader going away.

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "cli/input/followed_file.h"
#include "cli/input/input_source.h"

namespace kelpalog {
namespace {

[[noreturn]] void Fail(const std::string& name, int error) {
  throw InputError(name + ": " + std::strerror(error));
}

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

std::string Directory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class LinuxFollowedFile final : public FollowedFile {
 public:
  LinuxFollowedFile(const std::string& path, Reporter& reporter, const FollowSettings& settings)
      : FollowedFile(path, reporter, settings) {
    // Change notices for the folder: the file's growth, and a new file under its name. Asked for
    // before the file is first opened, so that one made just after a failed open is heard.
    notices_.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (notices_.get() >= 0 &&
        ::inotify_add_watch(notices_.get(), Directory(path).c_str(),
                            IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO |
                                IN_MOVED_FROM | IN_DELETE) < 0) {
      notices_.Reset();
    }
    const sigset_t signals = StopSignals();
    stop_signals_.Reset(::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC));
  }

 private:
  bool OpenNamed() override {
    const int fd = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return false;
      Fail(name(), errno);
    }
    file_.Reset(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) Fail(name(), errno);
    if (S_ISDIR(status.st_mode)) Fail(name(), EISDIR);
    return true;
  }

  std::size_t ReadSome(std::span<unsigned char> into) override {
    for (;;) {
      const ssize_t got = ::read(file_.get(), into.data(), into.size());
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) Fail(name(), errno);
    }
  }

  struct stat OpenFile() {
    struct stat status {};
    if (::fstat(file_.get(), &status) != 0) Fail(name(), errno);
    return status;
  }

  std::uint64_t OpenFileSize() override { return static_cast<std::uint64_t>(OpenFile().st_size); }

  void Rewind() override {
    if (::lseek(file_.get(), 0, SEEK_SET) != 0) Fail(name(), errno);
  }

  Named LookAtName() override {
    struct stat named {};
    if (::stat(path().c_str(), &named) != 0) return Named::kNothing;
    const struct stat open_file = OpenFile();
    if (named.st_ino == open_file.st_ino && named.st_dev == open_file.st_dev) {
      return Named::kOpenFile;
    }
    const int fd = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Named::kOpenFile;  // not readable yet: looked at again later
    file_.Reset(fd);
    return Named::kOther;
  }

  // Blocks until a change notice, a stop signal, the output's reader going away, or the timeout
  // (negative: none, but the file is still looked at now and then where no notices come).
  void Wait(std::chrono::milliseconds timeout) override {
    pollfd waits[3];
    nfds_t count = 0;
    const auto add = [&](int fd, short events) {
      if (fd >= 0) waits[count++] = {fd, events, 0};
    };
    add(stop_signals_.get(), POLLIN);
    add(STDOUT_FILENO, 0);  // POLLERR once a pipe's reader has gone
    add(notices_.get(), POLLIN);
    int wait_ms = static_cast<int>(timeout.count());
    if (notices_.get() < 0) {
      const int poll_ms = static_cast<int>(settings().poll.count());
      wait_ms = wait_ms < 0 ? poll_ms : std::min(wait_ms, poll_ms);
    }
    if (::poll(waits, count, wait_ms) <= 0) return;
    for (nfds_t i = 0; i < count; ++i) {
      if (waits[i].revents == 0) continue;
      if (waits[i].fd == stop_signals_.get()) {
        End();
      } else if (waits[i].fd == STDOUT_FILENO) {
        if (waits[i].revents & (POLLERR | POLLHUP)) End();
      } else if (waits[i].fd == notices_.get()) {
        alignas(inotify_event) char events[4096];
        while (::read(notices_.get(), events, sizeof events) > 0) {
        }
      }
    }
  }

  Descriptor file_;
  Descriptor notices_;
  Descriptor stop_signals_;
};

}  // namespace

void BlockStopSignals() {
  const sigset_t signals = StopSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

std::unique_ptr<FollowedFile> MakeFollowedFile(const std::string& path, Reporter& reporter,
                                               const FollowSettings& settings) {
  return std::make_unique<LinuxFollowedFile>(path, reporter, settings);
}

}  // namespace kelpalog
