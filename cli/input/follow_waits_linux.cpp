/*
 * Turns SIGINT, SIGTERM and the loss of standard output's reader into one stop answer from poll().
 * BlockStopSignals must run first: the signalfd and StopSignalPending both see a signal only while
 * it stays blocked and pending, and nothing here reads it off.
 */
#include "cli/input/follow_waits_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

#include "cli/input/follow_source.h"

namespace kelpalog {
namespace {

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

void Descriptor::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

// A closed standard output would make every wait end at once (POLLNVAL).
StopWatch::StopWatch() : output_(::fcntl(STDOUT_FILENO, F_GETFD) != -1 ? STDOUT_FILENO : -1) {
  const sigset_t signals = StopSignals();
  signals_.Reset(::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC));
}

StopWatch::Woke StopWatch::Wait(int input, std::chrono::milliseconds timeout) const {
  pollfd waits[3];
  nfds_t count = 0;
  const auto add = [&](int fd, short events) {
    // A negative descriptor takes no slot, so Stopped(), which passes -1 as input, polls at most
    // two.
    if (fd >= 0) waits[count++] = {fd, events, 0};
  };
  add(signals_.get(), POLLIN);
  add(output_, 0);  // POLLERR once a pipe's reader has gone
  add(input, POLLIN);
  const int ready = ::poll(waits, count, static_cast<int>(timeout.count()));
  // A timeout and a failed or interrupted poll() look alike to the caller.
  if (ready <= 0) return Woke::kNothing;
  Woke woke = Woke::kNothing;
  for (nfds_t i = 0; i < count; ++i) {
    if (waits[i].revents == 0) continue;
    if (waits[i].fd == signals_.get() ||
        (waits[i].fd == output_ && (waits[i].revents & (POLLERR | POLLHUP)) != 0)) {
      return Woke::kStop;  // the signal stays pending: every later look sees it too
    }
    // Any event counts, a hang-up included; a stop found in an earlier slot has already won.
    if (waits[i].fd == input) woke = Woke::kInput;
  }
  return woke;
}

void BlockStopSignals() {
  // One thread left unblocked could be handed the signal, whose default action ends the process.
  const sigset_t signals = StopSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

bool StopSignalPending() {
  sigset_t pending;
  if (::sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
}

}  // namespace kelpalog
