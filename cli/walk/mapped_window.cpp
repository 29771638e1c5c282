#include "cli/walk/mapped_window.h"

#include <algorithm>
#include <cstring>

namespace kelpalog {
namespace {

// Walks on threads take several segments at a time.
constexpr std::size_t kSegmentsPerStretch = 4;

}  // namespace

MappedWindow::MappedWindow(const std::string& name, std::unique_ptr<MappedFile> file,
                           const Options& options, bool reads_ahead, std::size_t window_bytes,
                           WindowUser& user)
    : TextWindow(name, options, user),
      file_(std::move(file)),
      data_(file_->Data()),
      size_(file_->Size()),
      reads_ahead_(reads_ahead),
      window_limit_(window_bytes),
      // One thread takes small stretches, which its NUL search leaves in its cache for the walk;
      // threads take several segments each, a quarter of the window at most, as when copied.
      stretch_(std::max<std::size_t>(
          1, reads_ahead
                 ? std::max(options.read_bytes,
                            std::min(options.segment_bytes * kSegmentsPerStretch * options.jobs,
                                     window_limit_ / 4))
                 : options.read_bytes)),
      hidden_(data_[0]) {
  base_ = data_;
  lost_ = file_->LostBytes();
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
  std::size_t first_nul = TakeSearchAhead(from, to);
  if (first_nul != kNotSearched && hidden_ == 0) first_nul = from;
  data_[from] = hidden_;
  hidden_ = data_[to];  // past the file's last byte, the NUL that follows it
  data_[to] = 0;
  end_ = to;
  ended_ = to == size_;
  if (first_nul != kNotSearched && first_nul < to && Shrank()) first_nul = end_;
  user_.Arrived(from, first_nul, first_nul != kNotSearched);
  StartSearchAhead();
  return end_ > from;
}

// Where the first NUL of [from + 1, to) is, or `to`, when the stretch was searched ahead; else
// kNotSearched. The byte at `from` is the caller's: the window's own NUL stood over it meanwhile.
std::size_t MappedWindow::TakeSearchAhead(std::size_t from, std::size_t to) {
  if (!ahead_.pending) return kNotSearched;
  searches_.Wait();
  ahead_.pending = false;
  if (ahead_.from != from || ahead_.to != to) return kNotSearched;  // the bound cut the stretch
  return ahead_.first_nul;
}

void MappedWindow::StartSearchAhead() {
  if (!reads_ahead_ || ended_ || failure_) return;
  ahead_ = {true, end_, std::min(size_, end_ + stretch_), 0};
  searches_.Start([this] {
    const unsigned char* start = data_ + ahead_.from + 1;
    const void* nul = std::memchr(start, 0, ahead_.to - ahead_.from - 1);
    ahead_.first_nul =
        nul == nullptr
            ? ahead_.to
            : ahead_.from + 1 +
                  static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - start);
  });
}

std::size_t MappedWindow::FindNul(std::size_t from) {
  const std::size_t nul = TextWindow::FindNul(from);
  // NUL bytes are rare in a log: each one found is a moment to ask whether the file lost bytes.
  if (nul < end_ && Shrank()) return end_;
  return nul;
}

// When the file has shrunk, the window ends at its new end (or where the walk has come, if that
// is later: the calls before were made before the bytes were lost) and fails as a file that
// shrank while it was read. True then.
bool MappedWindow::Shrank() {
  if (failure_) return true;
  const std::optional<std::uint64_t> now_ends = file_->Shrunk();
  if (!now_ends) return false;
  if (ahead_.pending) {
    searches_.Wait();
    ahead_.pending = false;
  }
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
