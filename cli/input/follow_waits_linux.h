#pragma once

#include <chrono>

namespace kelpalog {

// A file descriptor, closed when let go of.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void Reset(int fd = -1);

 private:
  int fd_;
};

// What a followed input waits on besides its own descriptor: SIGINT and SIGTERM, blocked in
// every thread (BlockStopSignals) and read from a signalfd, and standard output's reader going
// away. Either ends the following.
class StopWatch {
 public:
  StopWatch();

  // What woke a wait.
  enum class Woke { kNothing, kStop, kInput };

  // Blocks until `input` (a descriptor, or -1 for none) has something to read or has been hung
  // up, a stop comes, or `timeout` has passed (negative: no limit).
  Woke Wait(int input, std::chrono::milliseconds timeout) const;
  // Whether a stop has come, without waiting.
  bool Stopped() const { return Wait(-1, std::chrono::milliseconds(0)) == Woke::kStop; }

 private:
  Descriptor signals_;
  int output_;  // standard output, or -1 when it is closed
};

}  // namespace kelpalog
