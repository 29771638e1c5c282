// Following a file on Linux. Change notices for its folder (inotify) wake the wait; where they
// cannot be had, the file is looked at a few times a second. SIGINT and SIGTERM, blocked in every
// thread and read from a signalfd, end the following, as does standard output's reader going away.

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/input/follow_waits_linux.h"
#include "cli/input/followed_file.h"
#include "cli/input/input_source.h"
#include "cli/input/read_at_posix.h"

namespace kelpalog {
namespace {

[[noreturn]] void Fail(const std::string& name, int error) {
  throw InputError(name + ": " + std::strerror(error));
}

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
  }

 private:
  // Without blocking: a FIFO put under the name would otherwise wait for a writer here, with the
  // stop signals blocked. For a regular file the flag changes nothing.
  int OpenFile() const { return ::open(path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }

  // A file just opened as `fd`, which must be a regular one.
  void Take(int fd) {
    file_.Reset(fd);
    const struct stat status = StatusOf(fd);
    if (S_ISDIR(status.st_mode)) Fail(name(), EISDIR);
    if (!S_ISREG(status.st_mode)) {
      throw InputError(name() +
                       ": not a regular file, which --follow reads as it grows (a FIFO or a "
                       "device is read as it comes only when it is there from the start)");
    }
  }

  bool OpenNamed() override {
    const int fd = OpenFile();
    if (fd < 0) {
      if (errno == ENOENT) return false;
      Fail(name(), errno);
    }
    Take(fd);
    return true;
  }

  std::size_t ReadSome(std::span<unsigned char> into) override {
    for (;;) {
      const ssize_t got = ::read(file_.get(), into.data(), into.size());
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) Fail(name(), errno);
    }
  }

  std::size_t ReadSomeAt(std::uint64_t offset, std::span<unsigned char> into) override {
    return ReadFileAt(file_.get(), name(), offset, into);
  }

  struct stat StatusOf(int fd) const {
    struct stat status {};
    if (::fstat(fd, &status) != 0) Fail(name(), errno);
    return status;
  }

  std::uint64_t OpenFileSize() override {
    return static_cast<std::uint64_t>(StatusOf(file_.get()).st_size);
  }

  std::optional<std::int64_t> OpenFileModified() override {
    return static_cast<std::int64_t>(StatusOf(file_.get()).st_mtime);
  }

  void SeekTo(std::uint64_t offset) override {
    if (::lseek(file_.get(), static_cast<off_t>(offset), SEEK_SET) < 0) Fail(name(), errno);
  }

  bool StopAsked() override { return stops_.Stopped(); }

  Named LookAtName() override {
    struct stat named {};
    if (::stat(path().c_str(), &named) != 0) return Named::kNothing;
    const struct stat open_file = StatusOf(file_.get());
    if (named.st_ino == open_file.st_ino && named.st_dev == open_file.st_dev) {
      return Named::kOpenFile;
    }
    const int fd = OpenFile();
    if (fd < 0) return Named::kOpenFile;  // not readable yet: looked at again later
    Take(fd);
    return Named::kOther;
  }

  // Blocks until a change notice, a stop signal, the output's reader going away, or the timeout
  // (negative: none, but the file is still looked at now and then where no notices come).
  void Wait(std::chrono::milliseconds timeout) override {
    if (notices_.get() < 0) {
      timeout = timeout.count() < 0 ? settings().poll : std::min(timeout, settings().poll);
    }
    const StopWatch::Woke woke = stops_.Wait(notices_.get(), timeout);
    if (woke == StopWatch::Woke::kStop) {
      End();
    } else if (woke == StopWatch::Woke::kInput) {
      alignas(inotify_event) char events[4096];
      while (::read(notices_.get(), events, sizeof events) > 0) {
      }
    }
  }

  Descriptor file_;
  Descriptor notices_;
  StopWatch stops_;
};

}  // namespace

std::unique_ptr<FollowedFile> MakeFollowedFile(const std::string& path, Reporter& reporter,
                                               const FollowSettings& settings) {
  return std::make_unique<LinuxFollowedFile>(path, reporter, settings);
}

}  // namespace kelpalog
