#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "cli/base/reporter.h"
#include "cli/input/byte_source.h"
#include "cli/input/follow_source.h"

namespace kelpalog {

// What following a file means, the same on every system: bytes as they come; Pause::kIdle once
// when nothing has come for the hold; settings.caught_up called at the first read that finds no
// more bytes; a file cut short read again from its start, a file replaced under its name read
// to its end and the new one from its start, each told in one line and answered once with
// Pause::kRestart; with settings.wait_for_file, a file missing at the start waited for and a
// name that leads nowhere any more told once; Pause::kEnd once stopped, which every read looks
// for, so that a long catch-up stops too. Its bytes can be read anywhere (AtOffsets) while it is
// open, and its reading can start further on (StartAt). Each system supplies the opening, the
// reading, the file's identity and the waiting below.
class FollowedFile : public ByteSource, private FileAtOffsets {
 public:
  // Opens the file under its name. Where nothing has that name it is waited for with
  // settings.wait_for_file (told in one line), else an InputError, as is any other failure.
  void Start();

  std::size_t Read(std::span<unsigned char> into) final;
  Pause WhyNoBytes() const final { return pause_; }
  FileAtOffsets* AtOffsets() final { return open_ ? this : nullptr; }
  void StartAt(std::uint64_t offset) final;
  std::uint64_t FirstOffset() const final { return first_offset_; }
  // When the open file was last written, as it stood when it was opened: what the text written
  // before the start is anchored on.
  std::optional<std::int64_t> LastWritten() const final { return last_written_; }

 protected:
  FollowedFile(const std::string& path, Reporter& reporter, const FollowSettings& settings);

  // Opens the file under its name, at its start: false when nothing has that name. Throws an
  // InputError when it cannot be opened for another reason (a folder, no permission) or is no
  // regular file; it never waits for a writer, as opening a FIFO would.
  virtual bool OpenNamed() = 0;
  // Up to into.size() bytes of the open file that are there now, 0 when none are yet.
  virtual std::size_t ReadSome(std::span<unsigned char> into) = 0;
  // Up to into.size() bytes of the open file from `offset`, fewer only at its end; the reading
  // stays where it was.
  virtual std::size_t ReadSomeAt(std::uint64_t offset, std::span<unsigned char> into) = 0;
  // The open file's size now.
  virtual std::uint64_t OpenFileSize() = 0;
  // The open file's modification time, in seconds since 1970, if it tells one.
  virtual std::optional<std::int64_t> OpenFileModified() = 0;
  // The open file is read on from `offset`.
  virtual void SeekTo(std::uint64_t offset) = 0;
  // Whether a stop has come (a stop signal, standard output's reader gone), without waiting.
  virtual bool StopAsked() = 0;

  // What the path names now, against the open file.
  enum class Named {
    kOpenFile,  // the open file, or a new one that cannot be opened yet
    kOther,     // another file, now open in the old one's place at its start
    kNothing,   // nothing: the file is gone, and another may come under its name
  };
  virtual Named LookAtName() = 0;

  // Blocks until something may have changed, or for `timeout` at most (negative: no limit).
  // A stop calls End().
  virtual void Wait(std::chrono::milliseconds timeout) = 0;

  void End() { ended_ = true; }
  const std::string& path() const { return path_; }
  const std::string& name() const { return name_; }
  const FollowSettings& settings() const { return settings_; }

 private:
  // The read up to where the writer is, told once.
  void CaughtUp();
  // Whether the log was cut short or replaced; the reading of its new text is then set up.
  bool Rotated();
  // Whether following is to end now: stopped before, or a stop has just come.
  bool Stopping();

  std::uint64_t Size() override { return OpenFileSize(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) override;

  using Clock = std::chrono::steady_clock;

  std::string path_;
  std::string name_;
  Reporter& reporter_;
  FollowSettings settings_;
  bool open_ = false;
  std::uint64_t offset_ = 0;
  std::uint64_t first_offset_ = 0;
  std::optional<std::int64_t> last_written_;
  Clock::time_point last_bytes_;
  bool idle_told_ = false;
  bool caught_up_told_ = false;
  bool gone_told_ = false;
  bool restart_ = false;
  bool ended_ = false;
  Pause pause_ = Pause::kEnd;
};

// A FIFO or a device that `path` names, read as it comes to its end as standard input is: a
// FIFO's first writer is waited for, and its last one closing it ends the input. Opening it
// never waits, and neither does any read once a stop has come. Null when `path` names anything
// else (a file, a folder, nothing), which the followed file takes or reports. Throws InputError.
// Each system supplies it.
std::unique_ptr<ByteSource> OpenFollowedStream(const std::string& path,
                                               const FollowSettings& settings);

// The system's followed file, not started yet.
std::unique_ptr<FollowedFile> MakeFollowedFile(const std::string& path, Reporter& reporter,
                                               const FollowSettings& settings);

}  // namespace kelpalog
