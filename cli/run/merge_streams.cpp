#include "cli/run/merge_streams.h"

#include <cstring>
#include <utility>

namespace kelpalog {
namespace {

// Each item travels from the writers to the block as a frame: its stamp (0 for none), the length
// of its bytes, then the bytes. The walk's segments are written apart on threads and joined in
// order, so the frame is what keeps each item's bounds and stamp through the join.
struct FrameHead {
  std::int64_t time;
  std::uint64_t length;
};

// The run's writer for one item at a time, each item framed into `out`.
class FramingSink final : public ItemSink {
 public:
  FramingSink(const SegmentSinkMaker& writers, Output& out) : out_(out), writer_(writers(item_)) {}

  void Add(const RecordView& record) override {
    item_.text.clear();
    writer_->Add(record);
    const FrameHead head{record.item.time, item_.text.size()};
    char bytes[sizeof head];
    std::memcpy(bytes, &head, sizeof head);
    const std::string_view pieces[] = {std::string_view(bytes, sizeof bytes), item_.text};
    out_.WritePieces(pieces);
  }

 private:
  Output& out_;
  StringOutput item_;
  std::unique_ptr<ItemSink> writer_;
};

}  // namespace

void MergedBlock::Clear() {
  bytes.clear();
  entries.clear();
  notes.clear();
  failure = nullptr;
  last = false;
}

// Where the walk's framed items and its notes go on the walk's thread: they gather in the block
// in hand, which goes to the merging thread when it is full, when the walk is about to wait for
// its input (a flush), and at the end.
class WalkedStream::BlockWriter final : public Output, public Reporter {
 public:
  BlockWriter(Reporter& before_start, std::size_t block_bytes,
              BoundedQueue<std::unique_ptr<MergedBlock>>& free,
              BoundedQueue<std::unique_ptr<MergedBlock>>& full, WalkTurns* turns)
      : before_start_(before_start),
        block_bytes_(block_bytes),
        free_(free),
        full_(full),
        turns_(turns) {}

  // On the merging thread, before the walk's thread starts: from here on the notes go with the
  // blocks.
  void Start() { started_ = true; }

  // On the walk's thread, first: the first block to write into.
  void TakeFirstBlock() { TakeBlock(); }

  void Write(std::string_view bytes) override {
    if (stopped_) throw ClosedPipe();  // the merge gave up: the walk ends
    while (!bytes.empty()) {
      if (head_have_ < sizeof head_bytes_) {
        const std::size_t take = std::min(bytes.size(), sizeof head_bytes_ - head_have_);
        std::memcpy(head_bytes_ + head_have_, bytes.data(), take);
        head_have_ += take;
        bytes.remove_prefix(take);
        if (head_have_ < sizeof head_bytes_) return;
        FrameHead head;
        std::memcpy(&head, head_bytes_, sizeof head);
        if (head.time != 0) key_ = head.time;
        body_left_ = head.length;
        if (body_left_ == 0) EndItem();
        continue;
      }
      const std::size_t take = std::min<std::size_t>(bytes.size(), body_left_);
      block_->bytes.append(bytes.data(), take);
      bytes.remove_prefix(take);
      body_left_ -= take;
      if (body_left_ == 0) EndItem();
    }
  }

  void Flush() override {
    if (stopped_) throw ClosedPipe();
    if (!block_->entries.empty()) HandOn();
  }

  void Note(std::string_view message) override {
    if (!started_) return before_start_.Note(message);
    block_->entries.push_back({key_, block_->bytes.size(), block_->notes.size()});
    block_->notes.emplace_back(message);
  }

  // The walk's end: the last block, with what stopped it, if anything.
  void End(std::exception_ptr failure) {
    if (stopped_) return;
    block_->failure = std::move(failure);
    block_->last = true;
    HandOn();
  }

  // Whatever ended the walk, its turn goes to the others.
  void LeaveTurn() {
    if (holds_turn_) turns_->release();
    holds_turn_ = false;
  }

 private:
  void EndItem() {
    head_have_ = 0;
    block_->entries.push_back({key_, block_->bytes.size(), MergedBlock::kNoNote});
    if (block_->bytes.size() >= block_bytes_) HandOn();
  }

  // The block goes on, and the walk's turn with it, while it may wait for room.
  void HandOn() {
    const bool last = block_->last;
    LeaveTurn();
    if (stopped_ || !full_.Put(std::move(block_))) stopped_ = true;
    if (!last) TakeBlock();
  }

  void TakeBlock() {
    std::optional<std::unique_ptr<MergedBlock>> next;
    if (!stopped_) next = free_.Take();
    if (next) {
      block_ = std::move(*next);
      if (turns_ != nullptr) {
        turns_->acquire();
        holds_turn_ = true;
      }
    } else {
      stopped_ = true;  // the merge gave up: what is written now goes nowhere
      if (!block_) block_ = std::make_unique<MergedBlock>();
    }
    block_->Clear();
  }

  Reporter& before_start_;
  const std::size_t block_bytes_;
  BoundedQueue<std::unique_ptr<MergedBlock>>& free_;
  BoundedQueue<std::unique_ptr<MergedBlock>>& full_;
  WalkTurns* turns_;
  bool holds_turn_ = false;
  std::unique_ptr<MergedBlock> block_;
  bool started_ = false;
  bool stopped_ = false;
  std::int64_t key_ = kBeforeAll;
  char head_bytes_[sizeof(FrameHead)] = {};
  std::size_t head_have_ = 0;
  std::uint64_t body_left_ = 0;
};

SegmentSinkMaker FramedWriters(SegmentSinkMaker writers) {
  return [writers = std::move(writers)](Output& out) -> std::unique_ptr<ItemSink> {
    return std::make_unique<FramingSink>(writers, out);
  };
}

WalkedStream::WalkedStream(std::string name, ByteSource& source, const WalkSettings& settings,
                           const SegmentSinkMaker& writers, Reporter& reporter,
                           std::size_t block_bytes, std::size_t blocks, WalkTurns* turns)
    : writers_(writers),
      writer_(std::make_unique<BlockWriter>(reporter, block_bytes, free_, full_, turns)),
      walk_(std::make_unique<InputWalk>(std::move(name), source, settings, *writer_)),
      free_(blocks),
      full_(blocks) {
  for (std::size_t i = 0; i < blocks; ++i) {
    auto block = std::make_unique<MergedBlock>();
    block->bytes.reserve(block_bytes + block_bytes / 4);
    free_.Put(std::move(block));
  }
}

WalkedStream::~WalkedStream() {
  free_.Shutdown();
  full_.Shutdown();
  if (thread_.joinable()) thread_.join();
}

void WalkedStream::Start() {
  writer_->Start();
  walk_->FlushBeforeReads(writer_.get());  // a slow input's items go on before it is waited on
  thread_ = std::thread([this] { Run(); });
}

void WalkedStream::Run() {
  writer_->TakeFirstBlock();
  std::exception_ptr failure;
  try {
    FramingSink sink(writers_, *writer_);
    walk_->WalkAll(sink, *writer_);
  } catch (...) {
    failure = std::current_exception();
  }
  writer_->End(std::move(failure));
  writer_->LeaveTurn();
}

std::unique_ptr<MergedBlock> WalkedStream::Next(std::unique_ptr<MergedBlock> done, Output& out) {
  if (done) free_.Put(std::move(done));
  if (ended_) return nullptr;
  std::optional<std::unique_ptr<MergedBlock>> next = full_.TryTake();
  if (!next) {
    out.Flush();
    next = full_.Take();
  }
  if (!next) return nullptr;
  if ((*next)->last) ended_ = true;
  return std::move(*next);
}

}  // namespace kelpalog
