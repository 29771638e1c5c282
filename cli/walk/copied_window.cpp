#include "cli/walk/copied_window.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace kelpalog {
namespace {

// Where bytes read ahead go in the spare buffer, at most: room before them for the window's last
// bytes, which the walk still needs.
constexpr std::size_t kMostAheadAt = 16 * 1024;
// Walks on threads take several segments at a time.
constexpr std::size_t kSegmentsPerRead = 4;

}  // namespace

CopiedWindow::CopiedWindow(const std::string& name, ByteSource& source, const Options& options,
                           bool reads_ahead, std::size_t window_bytes, WindowUser& user)
    : TextWindow(name, options, user),
      source_(source),
      reads_ahead_(reads_ahead),
      window_limit_(window_bytes),
      // With reads ahead, the window and the spare buffer each start at a quarter of the
      // window's share at most, which leaves room for the window to grow.
      read_size_(reads_ahead_
                     ? std::max(options.read_bytes,
                                std::min(options.segment_bytes * kSegmentsPerRead * options.jobs,
                                         window_limit_ / 4))
                     : options.read_bytes),
      ahead_at_(std::min(kMostAheadAt, kKeptBehind + read_size_ / 2)) {
  buffer_.assign(read_size_ + kKeptBehind + 1, 0);
  base_ = buffer_.data();
  base_offset_ = source.FirstOffset();  // a file read from near its end (-n)
}

bool CopiedWindow::Fill() {
  if (ended_ || failure_) return false;
  if (ahead_.pending) return TakeReadAhead();
  // At the bound, what room there is left is still read into: those bytes may settle the call.
  if (!MakeRoomAtBound(read_size_ / 2) && end_ == buffer_.size() - 1) return StopAtBound();
  if (flush_before_reads_ != nullptr) flush_before_reads_->Flush();
  std::size_t got = 0;
  try {
    got = source_.Read(std::span(buffer_.data() + end_, buffer_.size() - 1 - end_));
  } catch (const InputError&) {
    failure_ = std::current_exception();
    return false;
  }
  if (got == 0) return NoBytes(source_.WhyNoBytes());
  Took(got, kNotSearched, false);
  StartReadAhead();
  return true;
}

// A read that gave no bytes, for the reason the source gave. The window has room for one more.
bool CopiedWindow::NoBytes(ByteSource::Pause why) {
  switch (why) {
    case ByteSource::Pause::kEnd:
      ended_ = true;
      break;
    case ByteSource::Pause::kIdle:
      idle_ = true;
      break;
    case ByteSource::Pause::kRestart:
      // The bytes that follow begin a new text: a NUL of ours stands between the two, and
      // the offsets in notes start again from 0 after it.
      buffer_[end_] = 0;
      restart_offset_ = Offset(end_);
      restart_nul_ = end_++;
      base_offset_ = 0 - static_cast<std::uint64_t>(end_);
      buffer_[end_] = 0;
      return true;
  }
  return false;
}

// `got` bytes were put after the window's, the first NUL among them at `first_nul` (`got` when
// there is none), or kNotSearched.
void CopiedWindow::Took(std::size_t got, std::size_t first_nul, bool read_ahead) {
  idle_ = false;
  const std::size_t old_end = end_;
  end_ += got;
  buffer_[end_] = 0;
  user_.Arrived(old_end, first_nul == kNotSearched ? kNotSearched : old_end + first_nul,
                read_ahead);
}

// When the window is walked on threads, the next bytes of a source that never waits are read,
// and searched for NUL bytes, on a thread of their own meanwhile: neither holds up the walk
// between windows. A walk on one thread reads for itself: the bytes it reads are then in its own
// processor's cache, which measured faster than having them read on another. Not while a call
// that reads far ahead holds the walk back either: the window then grows by whole reads of all
// its room, which keeps the calls made again few.
void CopiedWindow::StartReadAhead() {
  if (!reads_ahead_ || ahead_.pending || ended_ || failure_ || idle_ ||
      !source_.ReadsWithoutWaiting()) {
    return;
  }
  if (end_ - std::min(user_.Position(), end_) > read_size_ + ahead_at_) return;
  ahead_ = {};
  ahead_.pending = true;
  reads_.Start([this] { ReadAhead(); });
}

// On the reads_ thread. Touches nothing but the source, spare_ and ahead_.
void CopiedWindow::ReadAhead() {
  try {
    if (spare_.size() < ahead_at_ + read_size_ + 1) spare_.assign(ahead_at_ + read_size_ + 1, 0);
    ahead_.got = source_.Read(std::span(spare_.data() + ahead_at_, read_size_));
  } catch (...) {  // an InputError, or no memory: given to the walk when it comes to these bytes
    ahead_.failure = std::current_exception();
    return;
  }
  if (ahead_.got == 0) {
    ahead_.pause = source_.WhyNoBytes();
    return;
  }
  const void* nul = std::memchr(spare_.data() + ahead_at_, 0, ahead_.got);
  ahead_.first_nul = nul == nullptr
                         ? ahead_.got
                         : static_cast<std::size_t>(static_cast<const unsigned char*>(nul) -
                                                    (spare_.data() + ahead_at_));
}

// Fill from the bytes read ahead. The window's bytes still needed (a few KiB as a rule) are
// copied in front of them, and the spare buffer becomes the window. When more are needed, as
// when a call reads far ahead, the window makes room as for a read and takes a copy of them.
bool CopiedWindow::TakeReadAhead() {
  reads_.Wait();
  ahead_.pending = false;
  if (ahead_.failure) {
    failure_ = std::exchange(ahead_.failure, nullptr);
    return false;
  }
  if (ahead_.got == 0) {
    if (!MakeRoomAtBound(1)) return StopAtBound();
    return NoBytes(ahead_.pause);
  }
  if (end_ >= ahead_at_ && end_ - ahead_at_ <= user_.KeepFrom()) {
    const unsigned char first = spare_[ahead_at_];
    Move(end_ - ahead_at_, spare_);  // the window's NUL lands on the first byte read ahead
    spare_[ahead_at_] = first;
    TakeBuffer(spare_);
  } else {
    if (!MakeRoomAtBound(ahead_.got)) return StopAtBound();
    std::memcpy(buffer_.data() + end_, spare_.data() + ahead_at_, ahead_.got);
  }
  Took(ahead_.got, ahead_.first_nul, true);
  StartReadAhead();
  return true;
}

// Makes room for `room` bytes after the window's: the bytes the walk is done with go, or the
// window grows when it holds nothing else (a call that reads far ahead holds the walk back), as
// far as its share of the memory bound allows. False when even that gives no room.
bool CopiedWindow::MakeRoom(std::size_t room) {
  if (buffer_.size() - 1 - end_ >= room) return true;
  const std::size_t keep_from = user_.KeepFrom();
  const std::size_t kept = end_ - keep_from;
  const bool fits_when_moved = buffer_.size() - 1 - kept >= room;
  if (keep_from >= kept && keep_from >= read_size_ / 2 && fits_when_moved) {
    Move(keep_from, buffer_);
    return true;
  }
  // The old buffer and the spare one (which walks on threads make at their first read ahead)
  // are held while the bytes move to the new one.
  const std::size_t spare = reads_ahead_ ? ahead_at_ + read_size_ + 1 : 0;
  const std::size_t held = buffer_.size() + std::max(spare_.size(), spare);
  const std::size_t allowed = window_limit_ > held ? window_limit_ - held : 0;
  const std::size_t size =
      std::min(std::max(buffer_.size() * 2, kept + std::max(room, read_size_) + 1), allowed);
  if (size < kept + room + 1) {
    // At the bound, the bytes the walk is done with still go, unless that would copy far more
    // than it frees.
    if (!fits_when_moved || keep_from == 0 || keep_from < kept / 4) return false;
    Move(keep_from, buffer_);
    return true;
  }
  std::vector<unsigned char> grown(size, 0);
  Move(keep_from, grown);
  TakeBuffer(grown);
  return true;
}

// MakeRoom, and at the bound, when the walk is held back by a call that has found no record yet,
// MakeRoom once more after the walk passed over the text that cannot hold its record.
bool CopiedWindow::MakeRoomAtBound(std::size_t room) {
  return MakeRoom(room) || (user_.PassOverTextWithoutRecords() && MakeRoom(room));
}

// Moves the window's bytes from keep_from on to the start of `into` (the window's own buffer or
// a larger one), and tells the walk, whose positions move with them.
void CopiedWindow::Move(std::size_t keep_from, std::vector<unsigned char>& into) {
  const auto old_address = reinterpret_cast<std::uintptr_t>(buffer_.data());
  std::memmove(into.data(), buffer_.data() + keep_from, end_ - keep_from + 1);
  user_.Moved(keep_from, old_address + keep_from,
              reinterpret_cast<std::intptr_t>(into.data()) -
                  static_cast<std::intptr_t>(old_address + keep_from));
  end_ -= keep_from;
  if (restart_nul_ != SIZE_MAX) {
    restart_nul_ = restart_nul_ >= keep_from ? restart_nul_ - keep_from : SIZE_MAX;
  }
  base_offset_ += keep_from;
}

void CopiedWindow::TakeBuffer(std::vector<unsigned char>& buffer) {
  buffer_.swap(buffer);
  base_ = buffer_.data();
}

}  // namespace kelpalog
