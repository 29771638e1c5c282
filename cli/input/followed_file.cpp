#include "cli/input/followed_file.h"

#include "cli/input/input_source.h"

namespace kelpalog {

namespace {

// Worded as both systems word a missing file (strerror's ENOENT, ErrorText's).
constexpr const char* kMissing = ": No such file or directory";

}  // namespace

FollowedFile::FollowedFile(const std::string& path, Reporter& reporter,
                           const FollowSettings& settings)
    : path_(path),
      name_(InputName(path)),
      reporter_(reporter),
      settings_(settings),
      last_bytes_(Clock::now()) {}

void FollowedFile::Start() {
  open_ = OpenNamed();
  if (open_) last_written_ = OpenFileModified();
  if (!open_) {
    if (!settings_.wait_for_file) throw InputError(name_ + kMissing);
    reporter_.Note(name_ + kMissing + "; waiting for it to appear");
    CaughtUp();  // nothing written yet: all of the file to come is new
  }
  last_bytes_ = Clock::now();
}

std::size_t FollowedFile::Read(std::span<unsigned char> into) {
  for (;;) {
    if (restart_) {
      restart_ = false;
      pause_ = Pause::kRestart;
      return 0;
    }
    if (!open_ && OpenNamed()) {
      open_ = true;
      reporter_.Note(name_ + ": the file has appeared; following it");
    }
    // Looked for before every read, so that a long catch-up on a big log stops too.
    if (Stopping()) {
      pause_ = Pause::kEnd;
      return 0;
    }
    const std::size_t got = open_ ? ReadSome(into) : 0;
    if (got != 0) {
      offset_ += got;
      last_bytes_ = Clock::now();
      idle_told_ = false;
      return got;
    }
    if (open_ && Rotated()) continue;
    CaughtUp();
    // Until the file is there, nothing waits to be taken as complete.
    const auto quiet = Clock::now() - last_bytes_;
    if (open_ && !idle_told_ && quiet >= settings_.hold) {
      idle_told_ = true;
      pause_ = Pause::kIdle;
      return 0;
    }
    Wait(!open_ || idle_told_
             ? std::chrono::milliseconds(-1)
             : std::chrono::duration_cast<std::chrono::milliseconds>(settings_.hold - quiet));
    if (ended_) {
      pause_ = Pause::kEnd;
      return 0;
    }
  }
}

void FollowedFile::StartAt(std::uint64_t offset) {
  SeekTo(offset);
  offset_ = first_offset_ = offset;
}

std::size_t FollowedFile::ReadAt(std::uint64_t offset, std::span<unsigned char> into) {
  return Stopping() ? 0 : ReadSomeAt(offset, into);
}

bool FollowedFile::Stopping() {
  if (!ended_ && StopAsked()) End();
  return ended_;
}

void FollowedFile::CaughtUp() {
  if (caught_up_told_) return;
  caught_up_told_ = true;
  if (settings_.caught_up) settings_.caught_up();
}

bool FollowedFile::Rotated() {
  if (OpenFileSize() < offset_) {
    reporter_.Note(name_ + ": the file was truncated at offset " + std::to_string(offset_) +
                   "; reading it again from its start");
    SeekTo(0);
  } else {
    const Named named = LookAtName();
    if (named == Named::kNothing) {  // gone for now: a new one may come
      if (settings_.wait_for_file && !gone_told_) {
        reporter_.Note(name_ + ": the file is gone; waiting for it to appear again");
      }
      gone_told_ = true;
      return false;
    }
    gone_told_ = false;
    if (named == Named::kOpenFile) return false;
    // The old file has been read to its end (nothing more came from it): the new one is next.
    reporter_.Note(name_ + ": the file was replaced; following the new one from its start");
  }
  offset_ = 0;
  restart_ = true;
  return true;
}

std::unique_ptr<ByteSource> OpenFollowedSource(const std::string& path, Reporter& reporter,
                                               const FollowSettings& settings) {
  if (auto stream = OpenFollowedStream(path, settings)) return stream;
  auto file = MakeFollowedFile(path, reporter, settings);
  file->Start();
  return file;
}

}  // namespace kelpalog
