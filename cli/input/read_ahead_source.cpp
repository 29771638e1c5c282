#include "cli/input/read_ahead_source.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace kelpalog {
namespace {

constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kChunksAhead = 4;  // the memory it holds: about 5 MiB

class ReadAheadSource final : public ByteSource {
 public:
  explicit ReadAheadSource(std::unique_ptr<ByteSource> source)
      : source_(std::move(source)),
        size_hint_(source_->SizeHint()),
        last_written_(source_->LastWritten()),
        reader_([this] { ReadAll(); }) {}

  ~ReadAheadSource() override {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
  }

  // The source's size is settled when it is made, so asking it beside its reads is safe.
  std::uint64_t SizeHint() const override { return size_hint_; }
  std::optional<std::int64_t> LastWritten() const override { return last_written_; }

  std::size_t Read(std::span<unsigned char> into) override {
    if (current_used_ == current_.size()) {
      std::unique_lock lock(mutex_);
      if (!current_.empty()) spare_.push_back(std::move(current_));
      changed_.notify_all();
      changed_.wait(lock, [this] { return !filled_.empty() || ended_; });
      if (filled_.empty()) {
        if (failure_) std::rethrow_exception(failure_);
        return 0;
      }
      current_ = std::move(filled_.front());
      filled_.pop_front();
      current_used_ = 0;
    }
    const std::size_t count = std::min(into.size(), current_.size() - current_used_);
    std::memcpy(into.data(), current_.data() + current_used_, count);
    current_used_ += count;
    return count;
  }

 private:
  // The thread: fills chunks while fewer than kChunksAhead wait to be read.
  void ReadAll() {
    for (;;) {
      std::vector<unsigned char> chunk;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || filled_.size() < kChunksAhead; });
        if (stopping_) return;
        if (!spare_.empty()) {
          chunk = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      chunk.resize(kChunk);
      std::size_t used = 0;
      std::exception_ptr failure;
      try {
        while (used < kChunk) {
          const std::size_t got = source_->Read(std::span(chunk).subspan(used));
          if (got == 0) break;
          used += got;
        }
      } catch (...) {
        failure = std::current_exception();
      }
      chunk.resize(used);
      const bool last = used < kChunk;
      {
        const std::lock_guard lock(mutex_);
        if (used != 0) filled_.push_back(std::move(chunk));
        if (last) {
          ended_ = true;
          failure_ = failure;
        }
      }
      changed_.notify_all();
      if (last) return;
    }
  }

  std::unique_ptr<ByteSource> source_;
  std::uint64_t size_hint_;
  std::optional<std::int64_t> last_written_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<unsigned char>> filled_;  // read, in order, not yet handed out
  std::vector<std::vector<unsigned char>> spare_;  // handed out, for the thread to fill again
  bool ended_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  // Owned by the caller of Read.
  std::vector<unsigned char> current_;
  std::size_t current_used_ = 0;
  std::thread reader_;  // last: it starts once everything above is made
};

}  // namespace

std::unique_ptr<ByteSource> ReadAhead(std::unique_ptr<ByteSource> source) {
  return std::make_unique<ReadAheadSource>(std::move(source));
}

}  // namespace kelpalog
