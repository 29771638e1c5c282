#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "cli/input/follow_source.h"
#include "cli/input/input_source.h"

namespace kelpalog {
namespace {

using Clock = std::chrono::steady_clock;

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

class FollowedSource final : public ByteSource {
 public:
  FollowedSource(const std::string& path, Reporter& reporter, const FollowSettings& settings)
      : path_(path), name_(InputName(path)), reporter_(reporter), settings_(settings) {
    if (!OpenFile()) {
      if (errno != ENOENT || !settings.wait_for_file) Fail(name_, errno);
      reporter_.Note(name_ + ": " + std::strerror(ENOENT) + "; waiting for it to appear");
    }
    // Change notices for the folder: the file's growth, and a new file under its name.
    // Without them the file is looked at a few times a second.
    notices_.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (notices_.get() >= 0 &&
        ::inotify_add_watch(notices_.get(), Directory(path).c_str(),
                            IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO |
                                IN_MOVED_FROM | IN_DELETE) < 0) {
      notices_.Reset();
    }
    const sigset_t signals = StopSignals();
    stop_signals_.Reset(::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC));
    last_bytes_ = Clock::now();
  }

  std::size_t Read(std::span<unsigned char> into) override {
    for (;;) {
      if (fd_ < 0) {
        if (OpenFile()) {
          reporter_.Note(name_ + ": the file has appeared; following it");
          continue;
        }
        if (errno != ENOENT) Fail(name_, errno);
        CaughtUp();
        Wait(std::chrono::milliseconds(-1));
        if (ended_) {
          pause_ = Pause::kEnd;
          return 0;
        }
        continue;
      }
      if (restart_) {
        restart_ = false;
        pause_ = Pause::kRestart;
        return 0;
      }
      const std::size_t got = ReadSome(into);
      if (got != 0) {
        last_bytes_ = Clock::now();
        idle_told_ = false;
        return got;
      }
      if (ended_) {
        pause_ = Pause::kEnd;
        return 0;
      }
      if (Rotated()) continue;
      CaughtUp();
      const auto quiet = Clock::now() - last_bytes_;
      if (!idle_told_ && quiet >= settings_.hold) {
        idle_told_ = true;
        pause_ = Pause::kIdle;
        return 0;
      }
      Wait(idle_told_
               ? std::chrono::milliseconds(-1)
               : std::chrono::duration_cast<std::chrono::milliseconds>(settings_.hold - quiet));
      if (ended_) {
        pause_ = Pause::kEnd;
        return 0;
      }
    }
  }

  Pause WhyNoBytes() const override { return pause_; }

 private:
  // Opens the file under its name; false, with errno set, when it cannot be opened.
  bool OpenFile() {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    file_.Reset(fd);
    fd_ = fd;
    struct stat status {};
    if (::fstat(fd_, &status) != 0) Fail(name_, errno);
    if (S_ISDIR(status.st_mode)) Fail(name_, EISDIR);
    return true;
  }

  void CaughtUp() {
    if (caught_up_told_) return;
    caught_up_told_ = true;
    if (settings_.caught_up) settings_.caught_up();
  }

  // What the file has now; 0 when nothing more.
  std::size_t ReadSome(std::span<unsigned char> into) {
    for (;;) {
      const ssize_t got = ::read(fd_, into.data(), into.size());
      if (got > 0) {
        offset_ += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
      }
      if (got == 0) return 0;
      if (errno != EINTR) Fail(name_, errno);
    }
  }

  // Whether the log was cut short or replaced; the switch to its new text is then set up.
  bool Rotated() {
    struct stat open_file {};
    if (::fstat(fd_, &open_file) != 0) Fail(name_, errno);
    if (static_cast<std::uint64_t>(open_file.st_size) < offset_) {
      reporter_.Note(name_ + ": the file was truncated at offset " + std::to_string(offset_) +
                     "; reading it again from its start");
      if (::lseek(fd_, 0, SEEK_SET) != 0) Fail(name_, errno);
      offset_ = 0;
      restart_ = true;
      return true;
    }
    struct stat named {};
    if (::stat(path_.c_str(), &named) != 0) {  // gone for now: the new one may come
      if (settings_.wait_for_file && !gone_told_) {
        reporter_.Note(name_ + ": the file is gone; waiting for it to appear again");
        gone_told_ = true;
      }
      return false;
    }
    gone_told_ = false;
    if (named.st_ino == open_file.st_ino && named.st_dev == open_file.st_dev) return false;
    // The old file has been read to its end (ReadSome gave nothing): the new one is next.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;  // not readable yet: looked at again later
    file_.Reset(fd);
    fd_ = fd;
    offset_ = 0;
    reporter_.Note(name_ + ": the file was replaced; following the new one from its start");
    restart_ = true;
    return true;
  }

  // Blocks until a change notice, a stop signal, the output's reader going away, or the timeout
  // (negative: none, but the file is still looked at now and then where no notices come).
  void Wait(std::chrono::milliseconds timeout) {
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
      const int poll_ms = static_cast<int>(settings_.poll.count());
      wait_ms = wait_ms < 0 ? poll_ms : std::min(wait_ms, poll_ms);
    }
    if (::poll(waits, count, wait_ms) <= 0) return;
    for (nfds_t i = 0; i < count; ++i) {
      if (waits[i].revents == 0) continue;
      if (waits[i].fd == stop_signals_.get()) {
        ended_ = true;
      } else if (waits[i].fd == STDOUT_FILENO) {
        if (waits[i].revents & (POLLERR | POLLHUP)) ended_ = true;
      } else if (waits[i].fd == notices_.get()) {
        alignas(inotify_event) char events[4096];
        while (::read(notices_.get(), events, sizeof events) > 0) {
        }
      }
    }
  }

  std::string path_;
  std::string name_;
  Reporter& reporter_;
  FollowSettings settings_;
  Descriptor file_;
  int fd_ = -1;
  std::uint64_t offset_ = 0;
  Descriptor notices_;
  Descriptor stop_signals_;
  Clock::time_point last_bytes_;
  bool idle_told_ = false;
  bool caught_up_told_ = false;
  bool gone_told_ = false;
  bool restart_ = false;
  bool ended_ = false;
  Pause pause_ = Pause::kEnd;
};

}  // namespace

void BlockStopSignals() {
  const sigset_t signals = StopSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

std::unique_ptr<ByteSource> OpenFollowedSource(const std::string& path, Reporter& reporter,
                                               const FollowSettings& settings) {
  return std::make_unique<FollowedSource>(path, reporter, settings);
}

}  // namespace kelpalog
