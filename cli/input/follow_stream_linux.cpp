// A FIFO or a device under --follow, on Linux: read as it comes, to its end, as standard input is.
// It is opened without blocking, so that no open() waits for a FIFO's writer while the stop
// signals are blocked, and every wait hears them.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/input/follow_waits_linux.h"
#include "cli/input/followed_file.h"
#include "cli/input/input_source.h"

namespace kelpalog {
namespace {

[[noreturn]] void Fail(const std::string& name, int error) {
  throw InputError(name + ": " + std::strerror(error));
}

class LinuxFollowedStream final : public ByteSource {
 public:
  LinuxFollowedStream(int fd, std::string name, bool fifo, const FollowSettings& settings)
      : fd_(fd), name_(std::move(name)), fifo_(fifo), settings_(settings) {}

  std::size_t Read(std::span<unsigned char> into) override {
    for (;;) {
      if (ended_ || stops_.Stopped()) return Pausing(Pause::kEnd);
      const ssize_t got = ::read(fd_.get(), into.data(), into.size());
      if (got > 0) {
        writer_seen_ = true;
        last_bytes_ = Clock::now();
        idle_told_ = false;
        return static_cast<std::size_t>(got);
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno != EAGAIN) Fail(name_, errno);
      if (got < 0) {
        writer_seen_ = true;  // a writer holds it open, with nothing to say yet
      } else if (!fifo_ || writer_seen_) {
        return Pausing(Pause::kEnd);  // its end: a FIFO's last writer has closed it
      }
      // Nothing now: a FIFO before its first writer comes reads as empty, and is waited on.
      if (!caught_up_told_) {
        caught_up_told_ = true;
        if (settings_.caught_up) settings_.caught_up();
      }
      const auto quiet = Clock::now() - last_bytes_;
      if (writer_seen_ && !idle_told_ && quiet >= settings_.hold) {
        idle_told_ = true;
        return Pausing(Pause::kIdle);
      }
      const auto timeout =
          !writer_seen_ || idle_told_
              ? std::chrono::milliseconds(-1)
              : std::chrono::duration_cast<std::chrono::milliseconds>(settings_.hold - quiet);
      switch (stops_.Wait(fd_.get(), timeout)) {
        case StopWatch::Woke::kStop:
          ended_ = true;
          break;
        case StopWatch::Woke::kInput:
          writer_seen_ = true;  // bytes, or a writer that came and went
          break;
        case StopWatch::Woke::kNothing:
          break;
      }
    }
  }

  Pause WhyNoBytes() const override { return pause_; }

 private:
  using Clock = std::chrono::steady_clock;

  std::size_t Pausing(Pause why) {
    ended_ = ended_ || why == Pause::kEnd;
    pause_ = why;
    return 0;
  }

  Descriptor fd_;
  std::string name_;
  bool fifo_;
  FollowSettings settings_;
  StopWatch stops_;
  bool writer_seen_ = false;
  bool caught_up_told_ = false;
  bool idle_told_ = false;
  bool ended_ = false;
  Clock::time_point last_bytes_ = Clock::now();
  Pause pause_ = Pause::kEnd;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFollowedStream(const std::string& path,
                                               const FollowSettings& settings) {
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0 || S_ISREG(named.st_mode) || S_ISDIR(named.st_mode)) {
    return nullptr;  // the followed file reports what it finds
  }
  const std::string name = InputName(path);
  if (S_ISSOCK(named.st_mode)) {
    throw InputError(name + ": a socket, which cannot be opened and read as a file");
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Fail(name, errno);
  return std::make_unique<LinuxFollowedStream>(fd, name, S_ISFIFO(named.st_mode), settings);
}

}  // namespace kelpalog
