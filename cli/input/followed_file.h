#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "cli/base/reporter.h"
#include "cli/input/byte_source.h"
#include "cli/input/follow_source.h"

namespace kelpalog {

// What following a file means, the same on every system: bytes as they come; Pause::kIdle once
// when nothing has come for the hold; settings.caught_up called at the first read that finds no
// more bytes; a file cut short read again from its start, a file
// replaced under its name read to its end and the new one from its start, each told in one line
// and answered once with Pause::kRestart; Pause::kEnd once stopped. Each system supplies the
// reading, the file's identity and the waiting below.
class FollowedFile : public ByteSource {
 public:
  std::size_t Read(std::span<unsigned char> into) final;
  Pause WhyNoBytes() const final { return pause_; }

 protected:
  FollowedFile(const std::string& path, Reporter& reporter, const FollowSettings& settings);

  // Up to into.size() bytes that are there now, 0 when none are yet. At the end of standard
  // input it calls End() and returns 0.
  virtual std::size_t ReadSome(std::span<unsigned char> into) = 0;
  // The open file's size now.
  virtual std::uint64_t OpenFileSize() = 0;
  // The open file is read again from its start.
  virtual void Rewind() = 0;
  // Whether the path now names a file other than the open one; that one is then open in its
  // place, at its start. False while the name leads nowhere, or to what cannot be opened yet.
  virtual bool OpenReplacement() = 0;
  // Blocks until something may have changed, or for `timeout` at most (negative: no limit).
  // A stop calls End().
  virtual void Wait(std::chrono::milliseconds timeout) = 0;

  void End() { ended_ = true; }
  bool is_stdin() const { return is_stdin_; }
  const std::string& path() const { return path_; }
  const std::string& name() const { return name_; }
  const FollowSettings& settings() const { return settings_; }

 private:
  // Whether the log was cut short or replaced; the reading of its new text is then set up.
  bool Rotated();

  using Clock = std::chrono::steady_clock;

  std::string path_;
  std::string name_;
  bool is_stdin_;
  Reporter& reporter_;
  FollowSettings settings_;
  std::uint64_t offset_ = 0;
  Clock::time_point last_bytes_;
  bool idle_told_ = false;
  bool caught_up_told_ = false;
  bool restart_ = false;
  bool ended_ = false;
  Pause pause_ = Pause::kEnd;
};

}  // namespace kelpalog
