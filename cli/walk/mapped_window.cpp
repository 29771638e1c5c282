#include "cli/walk/mapped_window.h"

#include <algorithm>
#include <cstring>

namespace kelpalog {
namespace {

// A window smaller than this (one of many files read at once) maps in only what it hands out:
// the system would map the large folios of the page cache whole, a few MiB a file.
constexpr std::size_t kLeastWindowForFolios = 16 << 20;

}  // namespace

MappedWindow::MappedWindow(const std::string& name, std::unique_ptr<MappedFile> file,
                           const Options& options, bool reads_ahead, std::size_t window_bytes,
                           WindowUser& user)
    : TextWindow(name, options, user),
      file_(std::move(file)),
      data_(file_->Data()),
      size_(file_->Size()),
      window_limit_(window_bytes),
      // A walk on threads takes the whole window at a time: its threads stop together at the end
      // of each stretch, and the pages of a stretch are mapped in only where the walks read
      // them, a few segments ahead of the writer, and let go behind it. One thread takes what
      // one read would give (larger ones measured the same).
      stretch_(std::max<std::size_t>(
          1, reads_ahead ? std::max(options.read_bytes, window_limit_) : options.read_bytes)),
      hidden_(data_[0]) {
  base_ = data_;
  lost_ = file_->LostBytes();
  // Pages behind the walk held until a step is passed count in the window's share: a quarter of
  // it, at most what one step of the file's would be.
  file_->ReleaseInSteps(std::clamp<std::size_t>(window_limit_ / 4, 64 << 10, 4 << 20));
  data_[0] = 0;
}

bool MappedWindow::Fill() {
  if (failure_) return false;
  if (ended_) {
    Shrank();  // lost bytes read as the text's end: the walk is told it was cut short
    return false;
  }
  const std::size_t keep_from = std::min(user_.KeepFrom(), end_);
  file_->Release(keep_from);
  std::size_t held = end_ - keep_from;
  // At the bound, what room there is left is still handed out: those bytes may settle the call.
  if (held >= window_limit_ && user_.PassOverTextWithoutRecords()) {
    held = end_ - std::min(user_.KeepFrom(), end_);
  }
  if (held >= window_limit_) return StopAtBound();
  if (Shrank()) return false;

  const std::size_t from = end_;
  const std::size_t to = std::min(size_, from + std::min(stretch_, window_limit_ - held));
  data_[from] = hidden_;
  hidden_ = data_[to];  // past the file's last byte, the NUL that follows it
  data_[to] = 0;
  end_ = to;
  ended_ = to == size_;
  if (window_limit_ < kLeastWindowForFolios)
    file_->MapOnly(std::min(user_.KeepFrom(), from), from, to);
  user_.Arrived(from, kNotLookedFor, false);
  return true;
}

std::size_t MappedWindow::FindNul(std::size_t from) {
  const std::size_t nul = TextWindow::FindNul(from);
  if (nul >= end_) return nul;
  if (failure_) return end_;
  // A NUL byte may be one the file lost: the first found since the window moved is a moment to
  // ask. Asking once a move, not once a NUL, keeps a file dense with NUL bytes (a damaged or
  // UTF-16 one) at the cost of its bytes.
  if (end_ == shrink_asked_at_) return nul;
  shrink_asked_at_ = end_;
  return Shrank() ? end_ : nul;
}

// When the file has shrunk, the window ends at its new end (or where the walk has come, if that
// is later: the calls before were made before the bytes were lost) and fails as a file that
// shrank while it was read. True then.
bool MappedWindow::Shrank() {
  if (failure_) return true;
  const std::optional<std::uint64_t> now_ends = file_->Shrunk();
  if (!now_ends) return false;
  const std::size_t at =
      std::clamp(static_cast<std::size_t>(*now_ends), std::min(user_.Position(), end_), end_);
  data_[at] = 0;
  end_ = at;
  ended_ = false;
  failure_ = std::make_exception_ptr(InputError(
      name_ + ": the file shrank while it was read, at offset " + std::to_string(*now_ends)));
  return true;
}

}  // namespace kelpalog
