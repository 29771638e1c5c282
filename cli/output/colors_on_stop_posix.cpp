#include <unistd.h>

#include <csignal>

#include "cli/output/colors_on_stop.h"

namespace kelpalog {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls. An escape cut short by the signal is ended by the ESC that
// begins this one, as terminals parse them.
void ResetAndStop(int number) {
  [[maybe_unused]] const ssize_t written =
      ::write(STDOUT_FILENO, kColorReset, sizeof kColorReset - 1);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(number, &standard, nullptr);
  ::raise(number);  // delivered when the handler returns: the program ends as the signal says
}

}  // namespace

void ResetColorsOnStop() {
  struct sigaction reset {};
  reset.sa_handler = ResetAndStop;
  sigemptyset(&reset.sa_mask);
  for (const int number : kStopSignals) sigaddset(&reset.sa_mask, number);
  for (const int number : kStopSignals) {
    struct sigaction before {};
    ::sigaction(number, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;  // nohup's SIGHUP stays ignored
    ::sigaction(number, &reset, nullptr);
  }
}

}  // namespace kelpalog
