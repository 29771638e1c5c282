// Following a file on Linux: inotify on its folder wakes the wait (without it the file is looked
// at a few times a second), and SIGINT and SIGTERM arrive through a signalfd.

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

#include "cli/input/follow_source.h"
#include "cli/input/followed_file.h"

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
    if (is_stdin()) {
      fd_ = STDIN_FILENO;
    } else {
      file_.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
      if (file_.get() < 0) Fail(name(), errno);
      fd_ = file_.get();
      struct stat status {};
      if (::fstat(fd_, &status) != 0) Fail(name(), errno);
      if (S_ISDIR(status.st_mode)) Fail(name(), EISDIR);
      // Change notices for the folder: the file's growth, and a new file under its name.
      // Without them the file is looked at a few times a second.
      notices_.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
      if (notices_.get() >= 0 &&
          ::inotify_add_watch(notices_.get(), Directory(path).c_str(),
                              IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO |
                                  IN_MOVED_FROM | IN_DELETE) < 0) {
        notices_.Reset();
      }
    }
    const sigset_t signals = StopSignals();
    stop_signals_.Reset(::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC));
  }

 private:
  std::size_t ReadSome(std::span<unsigned char> into) override {
    if (is_stdin()) {
      pollfd input{fd_, POLLIN, 0};
      if (::poll(&input, 1, 0) <= 0) return 0;  // nothing yet, and no end: Read waits
    }
    for (;;) {
      const ssize_t got = ::read(fd_, into.data(), into.size());
      if (got > 0) return static_cast<std::size_t>(got);
      if (got == 0) {
        if (is_stdin()) End();
        return 0;
      }
      if (errno == EAGAIN) return 0;
      if (errno != EINTR) Fail(name(), errno);
    }
  }

  std::uint64_t OpenFileSize() override {
    struct stat open_file {};
    if (::fstat(fd_, &open_file) != 0) Fail(name(), errno);
    return static_cast<std::uint64_t>(open_file.st_size);
  }

  void Rewind() override {
    if (::lseek(fd_, 0, SEEK_SET) != 0) Fail(name(), errno);
  }

  bool OpenReplacement() override {
    struct stat open_file {};
    struct stat named {};
    if (::fstat(fd_, &open_file) != 0) Fail(name(), errno);
    if (::stat(path().c_str(), &named) != 0) return false;  // gone for now: the new one may come
    if (named.st_ino == open_file.st_ino && named.st_dev == open_file.st_dev) return false;
    const int fd = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;  // not readable yet: looked at again later
    file_.Reset(fd);
    fd_ = fd;
    return true;
  }

  // Also wakes for a stop signal, standard input's bytes, and the output's reader going away.
  void Wait(std::chrono::milliseconds timeout) override {
    pollfd waits[4];
    nfds_t count = 0;
    const auto add = [&](int fd, short events) {
      if (fd >= 0) waits[count++] = {fd, events, 0};
    };
    add(stop_signals_.get(), POLLIN);
    add(STDOUT_FILENO, 0);  // POLLERR once a pipe's reader has gone
    add(is_stdin() ? fd_ : notices_.get(), POLLIN);
    int wait_ms = static_cast<int>(timeout.count());
    if (!is_stdin() && notices_.get() < 0) {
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
      // Standard input's bytes, or its end, are read by the next ReadSome.
    }
  }

  Descriptor file_;
  int fd_ = -1;
  Descriptor notices_;
  Descriptor stop_signals_;
};

}  // namespace

void BlockStopSignals() {
  const sigset_t signals = StopSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

std::unique_ptr<ByteSource> OpenFollowedSource(const std::string& path, Reporter& reporter,
                                               const FollowSettings& settings) {
  return std::make_unique<LinuxFollowedFile>(path, reporter, settings);
}

}  // namespace kelpalog
