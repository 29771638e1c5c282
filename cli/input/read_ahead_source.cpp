#include "cli/input/read_ahead_source.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

#include "cli/base/bounded_queue.h"

namespace kelpalog {
namespace {

using Chunk = std::vector<unsigned char>;

constexpr std::size_t kChunkSize = 1 << 20;
constexpr std::size_t kChunksAhead = 4;
// The chunks read ahead and the one the reader takes bytes from: the memory it holds, 5 MiB.
constexpr std::size_t kChunks = kChunksAhead + 1;

class ReadAheadSource final : public ByteSource {
 public:
  explicit ReadAheadSource(std::unique_ptr<ByteSource> source)
      : source_(std::move(source)),
        size_hint_(source_->SizeHint()),
        last_written_(source_->LastWritten()),
        reads_without_waiting_(source_->ReadsWithoutWaiting()) {
    for (std::size_t i = 0; i < kChunks; ++i) empty_.Put(Chunk());  // allocated when first used
    reader_ = std::thread([this] { ReadAll(); });
  }

  ~ReadAheadSource() override {
    empty_.Shutdown();
    filled_.Shutdown();
    reader_.join();
  }

  // The source's size is settled when it is made, so asking it beside its reads is safe.
  std::uint64_t SizeHint() const override { return size_hint_; }
  std::optional<std::int64_t> LastWritten() const override { return last_written_; }
  // Asks nothing of the source's reading, which its thread may be making meanwhile.
  std::unique_ptr<ByteSource> AnotherReading() override { return source_->AnotherReading(); }

  bool ReadsWithoutWaiting() const override { return reads_without_waiting_; }

  // Waits for the first chunk only, then takes as much of the chunks already read as fits: a
  // reader asking for a lot at once (a walk on threads) gets what the thread has ready, not
  // one chunk a call.
  std::size_t Read(std::span<unsigned char> into) override {
    std::size_t count = 0;
    while (count < into.size()) {
      if (current_used_ == current_.size()) {
        if (!current_.empty()) empty_.Put(std::move(current_));  // never waits: it was one of them
        current_.clear();
        current_used_ = 0;  // a read after the end or a failure finds nothing left here either
        std::optional<Chunk> next = count == 0 ? filled_.Take() : filled_.TryTake();
        if (!next) {
          if (count != 0) break;
          if (failure_) std::rethrow_exception(failure_);
          return 0;
        }
        current_ = std::move(*next);
      }
      const std::size_t take = std::min(into.size() - count, current_.size() - current_used_);
      std::memcpy(into.data() + count, current_.data() + current_used_, take);
      current_used_ += take;
      count += take;
    }
    return count;
  }

 private:
  // The thread: fills the chunks as the reader hands them back. The source's failure is kept
  // for the reader, who sees it once the filled chunks before it are read.
  void ReadAll() {
    while (std::optional<Chunk> chunk = empty_.Take()) {
      chunk->resize(kChunkSize);
      std::size_t used = 0;
      std::exception_ptr failure;
      try {
        while (used < kChunkSize) {
          const std::size_t got = source_->Read(std::span(*chunk).subspan(used));
          if (got == 0) break;
          used += got;
        }
      } catch (...) {
        failure = std::current_exception();
      }
      chunk->resize(used);
      if (used != 0 && !filled_.Put(std::move(*chunk))) return;
      if (used < kChunkSize) {
        failure_ = failure;  // the reader reads it only once it finds filled_ closed
        filled_.Close();
        return;
      }
    }
  }

  std::unique_ptr<ByteSource> source_;
  std::uint64_t size_hint_;
  std::optional<std::int64_t> last_written_;
  bool reads_without_waiting_;
  BoundedQueue<Chunk> empty_{kChunks};   // for the thread to fill
  BoundedQueue<Chunk> filled_{kChunks};  // read, in order, not yet handed out
  std::exception_ptr failure_;           // the thread's until it closes filled_
  // Owned by the caller of Read.
  Chunk current_;
  std::size_t current_used_ = 0;
  std::thread reader_;
};

}  // namespace

std::unique_ptr<ByteSource> ReadAhead(std::unique_ptr<ByteSource> source) {
  return std::make_unique<ReadAheadSource>(std::move(source));
}

}  // namespace kelpalog
