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
      : path_(path),
        name_(InputName(path)),
        is_stdin_(path == "-"),
        reporter_(reporter),
        settings_(settings) {
    if (is_stdin_) {
      fd_ = STDIN_FILENO;
    } else {
      file_.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
      if (file_.get() < 0) Fail(name_, errno);
      fd_ = file_.get();
      struct stat status {};
      if (::fstat(fd_, &status) != 0) Fail(name_, errno);
      if (S_ISDIR(status.st_mode)) Fail(name_, EISDIR);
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
    last_bytes_ = Clock::now();
  }

  std::size_t Read(std::span<unsigned char> into) override {
    for (;;) {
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
      if (!is_stdin_ && Rotated()) continue;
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
  // What the file has now; 0 when nothing more (standard input: ended_ at its end).
  std::size_t ReadSome(std::span<unsigned char> into) {
    if (is_stdin_) {
      pollfd input{fd_, POLLIN, 0};
      if (::poll(&input, 1, 0) <= 0) return 0;  // nothing yet, and no end: Read waits
    }
    for (;;) {
      const ssize_t got = ::read(fd_, into.data(), into.size());
      if (got > 0) {
        offset_ += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
      }
      if (got == 0) {
        if (is_stdin_) ended_ = true;
        return 0;
      }
      if (errno == EAGAIN) return 0;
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
    if (::stat(path_.c_str(), &named) != 0) return false;  // gone for now: the new one may come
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

  // Blocks until a change notice, a stop signal, standard input's bytes, the output's reader
  // going away, or the timeout (negative: none, but the file is still looked at now and then
  // where no notices come).
  void Wait(std::chrono::milliseconds timeout) {
    pollfd waits[4];
    nfds_t count = 0;
    const auto add = [&](int fd, short events) {
      if (fd >= 0) waits[count++] = {fd, events, 0};
    };
    add(stop_signals_.get(), POLLIN);
    add(STDOUT_FILENO, 0);  // POLLERR once a pipe's reader has gone
    add(is_stdin_ ? fd_ : notices_.get(), POLLIN);
    int wait_ms = static_cast<int>(timeout.count());
    if (!is_stdin_ && notices_.get() < 0) {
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
      // Standard input's bytes, or its end, are read by the next ReadSome.
    }
  }

  std::string path_;
  std::string name_;
  bool is_stdin_;
  Reporter& reporter_;
  FollowSettings settings_;
  Descriptor file_;
  int fd_ = -1;
  std::uint64_t offset_ = 0;
  Descriptor notices_;
  Descriptor stop_signals_;
  Clock::time_point last_bytes_;
  bool idle_told_ = false;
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
