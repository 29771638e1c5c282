#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "cli/base/reporter.h"
#include "cli/input/byte_source.h"

namespace kelpalog {

struct FollowSettings {
  // How long the text may stay unchanged before a record whose end has not come is taken as it
  // stands.
  std::chrono::milliseconds hold{2000};
  // How often the file is looked at where no change notices can be had.
  std::chrono::milliseconds poll{250};
  // -F: a file missing when the run starts is waited for, and one that goes away is noted.
  bool wait_for_file = false;
  // Called once, on the first read that finds no more bytes: the file has been read up to where
  // its writer is. May be empty.
  std::function<void()> caught_up;
};

// A file followed as it grows (standard input is refused before: a pipe is read as it comes):
// Read waits for more bytes instead of ending. A file missing at the start is an InputError, or
// with settings.wait_for_file waited for, and with it a file that goes away is told once. A file
// replaced under its name (rotation by rename, or a deleted file made again) is read to its end,
// then the new one from its start; a file cut short (rotation by copy and truncate) is read again
// from its start. Either way Read comes back once with no bytes and Pause::kRestart, and the
// reporter hears one line. When nothing has come for settings.hold, Read comes back once with
// Pause::kIdle. It ends (Pause::kEnd) on SIGINT or SIGTERM (on Windows Ctrl-C or Ctrl-Break), for
// which BlockStopSignals must have been called before any thread started, and when standard
// output's reader goes away (on Windows at the next item written); a stop is heard between any
// two reads, so that it also ends a long catch-up. The file's bytes can be read anywhere
// (AtOffsets) and its reading started further on (StartAt). On Linux a FIFO or a device is read
// as it comes to its end instead, as standard input is, never waiting in open() for a writer; on
// Windows a pipe or a device is refused. Throws InputError.
std::unique_ptr<ByteSource> OpenFollowedSource(const std::string& path, Reporter& reporter,
                                               const FollowSettings& settings);

// Blocks SIGINT and SIGTERM in the calling thread and the threads it starts later, so that a
// followed source hears them; on Windows, takes Ctrl-C and Ctrl-Break from the console for it.
void BlockStopSignals();

// Whether a stop signal (on Windows Ctrl-C or Ctrl-Break) has come since BlockStopSignals, without
// waiting and without taking it: a followed source still hears it.
bool StopSignalPending();

}  // namespace kelpalog
