#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "cli/base/output.h"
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
  // window's end when there is none), or TextWindow::kNotSearched (the walk searches them), or
  // TextWindow::kNotLookedFor (the walk looks for one only when it needs to know). `read_ahead`
  // when they were read on the reads' own thread.
  virtual void Arrived(std::size_t from, std::size_t first_nul, bool read_ahead) = 0;
  // At the memory bound: lets go of text that cannot hold the record the walk waits on, when
  // there is such. True when the walk moved on.
  virtual bool PassOverTextWithoutRecords() = 0;

 protected:
  ~WindowUser() = default;
};

// A window of an input's bytes that grows as the walk over it goes: bytes [0, End()) then a NUL
// that is not the input's. How the bytes get there is the kind's own: copied in from the source
// (CopiedWindow), or lent where the page cache holds them (MappedWindow). Either holds no more
// than its share of the memory bound at once.
class TextWindow {
 public:
  static constexpr std::size_t kNotSearched = SIZE_MAX;
  static constexpr std::size_t kNotLookedFor = SIZE_MAX - 1;

  virtual ~TextWindow() = default;
  TextWindow(const TextWindow&) = delete;
  TextWindow& operator=(const TextWindow&) = delete;

  // Makes more of the input follow the window's bytes. False when none came: at the input's
  // end, after a failure of the source (kept for when the walk needs the bytes), or when a
  // followed input paused.
  virtual bool Fill() = 0;

  // The first NUL from `from` on, or End().
  virtual std::size_t FindNul(std::size_t from);

  std::size_t End() const { return end_; }
  kelpa::TextPos At(std::size_t index) const { return base_ + index; }
  unsigned char Byte(std::size_t index) const { return base_[index]; }
  // The input offset of byte `index`. A followed input that starts anew (a rotated log) counts
  // from 0 again after the NUL of ours put between the two files; the bytes before a NUL still in
  // the window are the old file's, counted back from where it ended.
  std::uint64_t Offset(std::size_t index) const {
    if (restart_nul_ != SIZE_MAX && index < restart_nul_) {
      return restart_offset_ - (restart_nul_ - index);
    }
    return base_offset_ + index;
  }

  // Set once bytes handed out were lost (a mapped file that shrank): a call that ends after it
  // is set may have read zeros for them. Null when bytes cannot be lost.
  const std::atomic<bool>* LostBytes() const { return lost_; }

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

  // The whole input in place (`size` bytes from window byte 0), before the walk reads it, for
  // one quick pass over it; null when the window does not hold it so. PassedTo(to) lets go of
  // the memory of the bytes before `to` as the pass goes (and as a walk on threads goes, behind
  // every thread), EndPass() once the pass is done.
  virtual const unsigned char* WholeInput(std::size_t& size) {
    size = 0;
    return nullptr;
  }
  virtual void PassedTo(std::size_t) {}
  virtual void EndPass() {}

 protected:
  TextWindow(const std::string& name, const Options& options, WindowUser& user)
      : name_(name), options_(options), user_(user) {}

  // A call reads further ahead than the window may grow: the items before it are out, and the
  // walk ends here rather than take more memory than it was given.
  bool StopAtBound();

  std::string name_;
  const Options& options_;
  WindowUser& user_;
  Output* flush_before_reads_ = nullptr;

  const unsigned char* base_ = nullptr;  // byte 0 of the window
  std::size_t end_ = 0;
  std::uint64_t base_offset_ = 0;  // the input offset of byte 0 (wraps after a restart)
  std::size_t restart_nul_ = SIZE_MAX;
  std::uint64_t restart_offset_ = 0;
  bool ended_ = false;
  bool idle_ = false;
  std::exception_ptr failure_;
  const std::atomic<bool>* lost_ = nullptr;
};

// The window for `source`: its bytes in place when it lends them, else copied in. For walks on
// threads (`reads_ahead`) the next bytes are made ready on a thread of their own while the
// window is walked. The window may take `window_bytes` at once.
std::unique_ptr<TextWindow> MakeTextWindow(const std::string& name, ByteSource& source,
                                           const Options& options, bool reads_ahead,
                                           std::size_t window_bytes, WindowUser& user);

}  // namespace kelpalog
