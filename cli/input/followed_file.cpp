/*
 * Follows growing input in one loop, for a derived class that supplies the reading, reopening and
 * waiting. Read hands out bytes while there are some; otherwise it returns 0 with the reason in
 * pause_, or waits and tries again.
 */
#include "cli/input/followed_file.h"

#include "cli/input/input_source.h"

namespace kelpalog {

FollowedFile::FollowedFile(const std::string& path, Reporter& reporter,
                           const FollowSettings& settings)
    : path_(path),
      name_(InputName(path)),
      is_stdin_(path == "-"),
      reporter_(reporter),
      settings_(settings),
      last_bytes_(Clock::now()) {}

std::size_t FollowedFile::Read(std::span<unsigned char> into) {
  for (;;) {
    if (restart_) {
      restart_ = false;
      pause_ = Pause::kRestart;
      return 0;
    }
    const std::size_t got = ReadSome(into);
    if (got != 0) {
      offset_ += got;
      last_bytes_ = Clock::now();
      idle_told_ = false;
      return got;
    }
    if (ended_) {
      pause_ = Pause::kEnd;
      return 0;
    }
    if (!is_stdin_ && Rotated()) continue;
    if (!caught_up_told_) {  // read up to where the writer is, once
      caught_up_told_ = true;
      if (settings_.caught_up) settings_.caught_up();
    }
    const auto quiet = Clock::now() - last_bytes_;
    if (!idle_told_ && quiet >= settings_.hold) {
      idle_told_ = true;
      pause_ = Pause::kIdle;
      return 0;
    }
    // With a hold of 2000 ms and 500 ms of quiet, this waits at most 1500 ms; once idle is told,
    // -1 asks for no deadline.
    Wait(idle_told_
             ? std::chrono::milliseconds(-1)
             : std::chrono::duration_cast<std::chrono::milliseconds>(settings_.hold - quiet));
    if (ended_) {
      pause_ = Pause::kEnd;
      return 0;
    }
  }
}

bool FollowedFile::Rotated() {
  // The size is tested before OpenReplacement can switch files: 200 bytes against an offset of 500
  // means the open file was cut.
  if (OpenFileSize() < offset_) {
    reporter_.Note(name_ + ": the file was truncated at offset " + std::to_string(offset_) +
                   "; reading it again from its start");
    Rewind();
  } else if (OpenReplacement()) {
    // The old file has been read to its end (nothing more came from it): the new one is next.
    reporter_.Note(name_ + ": the file was replaced; following the new one from its start");
  } else {
    return false;
  }
  offset_ = 0;
  // Makes Read report the restart before it takes any of the new text.
  restart_ = true;
  return true;
}

}  // namespace kelpalog
