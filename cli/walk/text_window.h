#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "cli/base/output.h"
#include "cli/base/worker_thread.h"
#include "cli/input/byte_source.h"
#include "cli/settings/options.h"
#include "records/get_item.h"

namespace kelpalog {

// Kept before the next call's position when the window moves on: well over the core's
// look-behind for a record's stamp line.
inline constexpr std::size_t kKeptBehind = 4096;

// What a TextWindow asks of the walk over its bytes, and tells it. Positions are indexes into
// the window.
class WindowUser {
 public:
  // The first byte of the window the walk may still read.
  virtual std::size_t KeepFrom() const = 0;
  // Where the walk is: reads ahead wait while it is far from the window's end.
  virtual std::size_t Position() const = 0;
  // The bytes from `by` on moved to the start of the window; the byte that was at address
  // `from` is now `shift` bytes away.
  virtual void Moved(std::size_t by, std::uintptr_t from, std::intptr_t shift) = 0;
  // Bytes came after those at [0, from); the first NUL among them is at `first_nul` (the
  // window's end when there is none), or TextWindow::kNotSearched. `read_ahead` when they were
  // read on the reads' own thread.
  virtual void Arrived(std::size_t from, std::size_t first_nul, bool read_ahead) = 0;
  // At the memory bound: lets go of text that cannot hold the record the walk waits on, when
  // there is such. True when the walk moved on.
  virtual bool PassOverTextWithoutRecords() = 0;

 protected:
  ~WindowUser() = default;
};

// A window of an input's bytes that its source fills as the walk over it goes: bytes [0, End())
// then a NUL that is not the input's. Moves the bytes still needed to the front, or grows as far
// as its share of the memory bound allows, and for walks on threads reads the next bytes ahead
// on a thread of its own.
class TextWindow {
 public:
  static constexpr std::size_t kNotSearched = SIZE_MAX;

  TextWindow(const std::string& name, ByteSource& source, const Options& options, bool reads_ahead,
             std::size_t window_bytes, WindowUser& user);

  // Reads more of the input after the window's bytes. False when none came: at the input's end,
  // after a failure of the source (kept for when the walk needs the bytes), or when a followed
  // input paused.
  bool Fill();

  std::size_t End() const { return end_; }
  kelpa::TextPos At(std::size_t index) const { return buffer_.data() + index; }
  unsigned char Byte(std::size_t index) const { return buffer_[index]; }
  std::uint64_t Offset(std::size_t index) const { return buffer_offset_ + index; }
  std::size_t FindNul(std::size_t from) const;

  bool Ended() const { return ended_; }  // the source has no more bytes
  bool Idle() const { return idle_; }    // a followed input has not grown for a while
  bool Failed() const { return static_cast<bool>(failure_); }
  std::exception_ptr TakeFailure() { return std::exchange(failure_, nullptr); }

  // A NUL put between two files of a followed input, or SIZE_MAX; and where the old file's text
  // ended, in its offsets.
  std::size_t RestartNul() const { return restart_nul_; }
  std::uint64_t RestartOffset() const { return restart_offset_; }
  void PassedRestartNul() { restart_nul_ = SIZE_MAX; }

  // Called before each read from the source, which may block: what is written so far goes out.
  void FlushBeforeReads(Output* out) { flush_before_reads_ = out; }

 private:
  bool NoBytes(ByteSource::Pause why);
  void Took(std::size_t got, std::size_t first_nul, bool read_ahead);
  void StartReadAhead();
  void ReadAhead();
  bool TakeReadAhead();
  bool MakeRoom(std::size_t room);
  bool MakeRoomAtBound(std::size_t room);
  bool StopAtBound();
  void Move(std::size_t keep_from, std::vector<unsigned char>& into);

  std::string name_;
  ByteSource& source_;
  const Options& options_;
  WindowUser& user_;
  Output* flush_before_reads_ = nullptr;

  std::vector<unsigned char> buffer_;  // the window: bytes [0, end_), then a NUL
  std::size_t end_ = 0;
  std::uint64_t buffer_offset_ = 0;  // the input offset of buffer_[0] (wraps after a restart)
  bool reads_ahead_;
  std::size_t window_limit_;  // the most buffer_ and spare_ may take together
  std::size_t read_size_;     // how much one read asks for

  // The bytes that come after the window, read into spare_ (from ahead_at_) on the reads_
  // thread while the window is walked, or what that read met instead; the next Fill takes them.
  // While `pending`, spare_ and the rest are the reads_ thread's.
  struct BytesAhead {
    bool pending = false;
    std::size_t got = 0;
    std::size_t first_nul = 0;  // among the bytes got; `got` when none is
    ByteSource::Pause pause = ByteSource::Pause::kEnd;
    std::exception_ptr failure;
  };
  std::vector<unsigned char> spare_;
  std::size_t ahead_at_;  // where in spare_ the bytes read ahead go
  BytesAhead ahead_;

  std::size_t restart_nul_ = SIZE_MAX;
  std::uint64_t restart_offset_ = 0;

  bool ended_ = false;
  bool idle_ = false;
  std::exception_ptr failure_;

  WorkerThread reads_;  // last: it is done with the members above before they go
};

}  // namespace kelpalog
